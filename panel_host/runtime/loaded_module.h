// A gauge module loaded into the host: its library, its records, and the
// import record the host has filled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "call_record.h"
#include "gauge_fault.h"
#include "gauge_kit/host_interface.h"
#include "gauge_kit/platform.h"
#include "platform/host_platform.h"

namespace panel_host {

class ModuleCalls;
class PrivateCopies;

struct LinkageFields {
  std::uint32_t module_id;
  std::uint32_t flags;
  std::uint32_t status;
  std::uint32_t version;
};

class LoadedModule {
 public:
  // Loads a private copy of `path` (made by `copies`, removed when the module
  // is unloaded), checks its records, fills its import record with `services`
  // and calls module init, every call into the module made through `calls`.
  // Throws HostError naming the file and the fault, GaugeFault when the
  // module's own code fails.
  LoadedModule(std::string path, gauge_kit::HostServices* services, ModuleCalls& calls,
               PrivateCopies& copies);
  // As close(), a fault of it dropped.
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const std::string& path() const { return path_; }
  // The file the library was loaded from: its private copy.
  const std::string& library_path() const { return copy_.file; }
  gauge_platform::LibraryHandle library() const { return library_; }
  const LinkageFields& linkage() const { return linkage_; }
  const std::vector<gauge_kit::GaugeHeader*>& gauges() const { return gauges_; }
  const gauge_kit::ImportTable& import_table() const { return *import_table_; }

  // The gauge named `name`, matched without regard to letter case (an exact
  // match wins); null when the module has none.
  gauge_kit::GaugeHeader* find_gauge(const std::string& name) const;
  // As find_gauge; throws HostError naming the gauges there are.
  gauge_kit::GaugeHeader& gauge(const std::string& name) const;

  // The calls into the module go through these.
  ModuleCalls& calls() const { return calls_; }
  // The module's own routines, as the call record names them.
  const CallSubject& subject() const { return subject_; }
  // The fault of the module's code, once there was one; null before.
  const GaugeFault* fault() const { return fault_ ? &*fault_ : nullptr; }
  void set_fault(const GaugeFault& fault) { fault_ = fault; }

  // Calls module deinit and unloads the library, once, unless the module
  // faulted: a faulted module's code is not run again, and its library stays
  // mapped. Throws GaugeFault when deinit or the unloading faults.
  void close();

 private:
  void release();
  std::string as_original(std::string reason) const;

  std::string path_;
  ModuleCalls& calls_;
  CallSubject subject_;
  gauge_platform::PrivateCopy copy_;
  std::optional<GaugeFault> fault_;
  bool closed_ = false;
  gauge_platform::LibraryHandle library_ = nullptr;
  const void* linkage_record_ = nullptr;
  gauge_kit::ImportTable* import_table_ = nullptr;
  LinkageFields linkage_{};
  std::vector<gauge_kit::GaugeHeader*> gauges_;
};

}  // namespace panel_host
