// The panel host: host variables, loaded modules, gauge instances, the key
// events sent, and the service table the modules call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gauge_instance.h"
#include "loaded_module.h"
#include "module_calls.h"
#include "private_copies.h"

namespace panel_host {

struct KeyEvent {
  std::uint32_t id;
  std::uint32_t value;
};

class HostVariables {
 public:
  // The most distinct variables the host keeps. Gauges read a few hundred;
  // a script or a feed that sets ever new ids stops here instead of growing
  // the host's memory for good.
  static constexpr std::size_t kMostVariables = 65'536;

  double get(std::uint32_t id) const {
    const auto found = values_.find(id);
    return id == 0 || found == values_.end() ? 0.0 : found->second.value;
  }
  // Sets `id` (0 names no variable and is ignored); throws HostError when it
  // would be one more than kMostVariables.
  void set(std::uint32_t id, double value);
  bool holds(std::uint32_t id) const { return values_.contains(id); }
  std::size_t size() const { return values_.size(); }
  // Every variable of `other` in place of these; every id either holds
  // counts as set.
  void replace_with(const HostVariables& other);
  // The ids set since the last call (each once, in the order first set):
  // what a recorder looks at each frame instead of every variable.
  void take_set(std::vector<std::uint32_t>& ids);

 private:
  struct Entry {
    double value;
    bool listed;  // in set_since_taken_
  };
  std::unordered_map<std::uint32_t, Entry> values_;
  std::vector<std::uint32_t> set_since_taken_;  // at most one per id: bounded as values_ is
};

// A call a module made into the host's service table, kept for inspection.
struct ServiceCall {
  const char* service;
  gauge_kit::ElementHeader* root;
  std::uint32_t value;
};

// The most recent service calls, oldest first: a fixed ring, so that a host
// driving gauges for hours keeps flat memory.
class ServiceCallLog {
 public:
  static constexpr std::size_t kCapacity = 64;

  void push_back(const ServiceCall& call) {
    calls_[(first_ + count_) % kCapacity] = call;
    if (count_ < kCapacity)
      ++count_;
    else
      first_ = (first_ + 1) % kCapacity;
  }
  std::size_t size() const { return count_; }
  const ServiceCall& operator[](std::size_t index) const { return calls_[(first_ + index) % kCapacity]; }
  void clear() { first_ = count_ = 0; }

 private:
  std::array<ServiceCall, kCapacity> calls_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

class Host {
 public:
  // Drives its modules from the thread that makes it.
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host the service table reaches; there is one at a time.
  static Host* active();

  HostVariables& variables() { return variables_; }

  // Every call into a module goes through these: the call record, the limit
  // of one call's time.
  ModuleCalls& calls() { return calls_; }

  // Loads a module (once per path) from a private copy and fills its import
  // record.
  LoadedModule& load(const std::string& path);
  // The module loaded from `path`, if it is.
  LoadedModule* loaded(const std::string& path);
  // Modules loaded from now on run without the GaugeSound library: their
  // private copies have none beside them (nor is the current folder
  // searched). One on the system's library path would still be found.
  void hide_sound_library(bool hide);
  // Kills the module's instances, calls its deinit and unloads it; throws
  // the first GaugeFault of these after doing all of them.
  void unload(LoadedModule& module);

  // Creates and installs an instance of `gauge`; numbers run from 1 per host.
  GaugeInstance& create(LoadedModule& module, gauge_kit::GaugeHeader& gauge);
  // The same with a number taken before (take_number) or kept from an
  // instance that was unloaded.
  GaugeInstance& create(LoadedModule& module, gauge_kit::GaugeHeader& gauge, int number);
  int take_number() { return next_number_++; }
  GaugeInstance* instance(int number);
  // Instances alive and driven: not killed, their module not faulted.
  std::vector<GaugeInstance*> live_instances();
  // Kills every instance of a module that faulted, calling none of its code.
  void kill_faulted();
  void restart_numbering() { next_number_ = 1; }

  // The key events sent since the last press began.
  std::vector<KeyEvent>& key_events() { return key_events_; }
  ServiceCallLog& service_calls() { return service_calls_; }

  // Failure keys that are active; elements listing one take its action.
  std::set<std::int32_t>& failed_keys() { return failed_keys_; }
  bool night = false;

  // The instance being driven right now (the one whose routine, callback or
  // service is running), so that the service table can find its tree.
  GaugeInstance* driving() const { return driving_.empty() ? nullptr : driving_.back(); }
  class Driving {
   public:
    Driving(Host& host, GaugeInstance& instance) : host_(host) { host_.driving_.push_back(&instance); }
    ~Driving() { host_.driving_.pop_back(); }
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;

   private:
    Host& host_;
  };

  // The instance a service call acts on: the driving one when `root` is its
  // tree, else the first live instance whose gauge has that root.
  GaugeInstance* instance_for_root(gauge_kit::ElementHeader* root);

  static gauge_kit::HostServices* service_table();

 private:
  HostVariables variables_;
  ModuleCalls calls_;
  PrivateCopies copies_;
  std::vector<std::unique_ptr<LoadedModule>> modules_;
  std::vector<std::unique_ptr<GaugeInstance>> instances_;
  std::vector<GaugeInstance*> driving_;
  std::vector<KeyEvent> key_events_;
  ServiceCallLog service_calls_;
  std::set<std::int32_t> failed_keys_;
  int next_number_ = 1;
};

}  // namespace panel_host
