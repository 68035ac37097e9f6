/*
 * Keeps the single active Host in a file-level pointer and provides the element-list and key-event
 * services that modules reach through one static table. Each service enters host mode in the call
 * record, logs itself and hands its step to the instance owning the given element tree. Host also
 * owns the host variables with their list of ids set, the loaded modules and the instances kept in
 * number order. Teardown kills instances before their module goes, and everything is gone before
 * the active pointer is cleared.
 */
#include "host.h"

#include <algorithm>
#include <optional>

#include "common/host_error.h"
#include "platform/host_platform.h"

namespace panel_host {
namespace {

using gauge_kit::ElementHeader;

// Set by the constructor and cleared by the destructor; while it is null every service returns at
// once.
Host* g_active_host = nullptr;

// Records the call, then hands the step to the instance whose tree it is.
// The module called: what runs here is the host's code, and a crash in it
// the host's own.
template <class Step>
void element_list_service(const char* name, ElementHeader* root, std::uint32_t value, Step step) {
  Host* host = Host::active();
  if (host == nullptr) return;
  // `was` holds the state enter_host replaced; leave_host puts it back after the step.
  const std::uint32_t was = host->calls().enter_host();
  // The call is logged even when no instance owns `root`.
  host->service_calls().push_back({name, root, value});
  if (GaugeInstance* instance = host->instance_for_root(root)) step(*instance);
  host->calls().leave_host(was);
}

void GAUGE_CALL service_query(ElementHeader* root) {
  // Query, generate and reserved are only logged; they change no instance.
  element_list_service("query", root, 0, [](GaugeInstance&) {});
}
void GAUGE_CALL service_install(ElementHeader* root, std::uint32_t value) {
  element_list_service("install", root, value, [](GaugeInstance& instance) { instance.install_elements(); });
}
void GAUGE_CALL service_initialise(ElementHeader* root) {
  element_list_service("initialise", root, 0,
                       [](GaugeInstance& instance) { instance.initialise_elements(); });
}
void GAUGE_CALL service_update(ElementHeader* root) {
  element_list_service("update", root, 0, [](GaugeInstance& instance) { instance.update_elements(); });
}
void GAUGE_CALL service_generate(ElementHeader* root, std::uint32_t value) {
  element_list_service("generate", root, value, [](GaugeInstance&) {});
}
void GAUGE_CALL service_draw(ElementHeader* root) {
  element_list_service("draw", root, 0, [](GaugeInstance& instance) { instance.count_draw(); });
}
void GAUGE_CALL service_reserved(ElementHeader* root) {
  element_list_service("reserved", root, 0, [](GaugeInstance&) {});
}
void GAUGE_CALL service_kill(ElementHeader* root) {
  element_list_service("kill", root, 0, [](GaugeInstance& instance) { instance.kill_elements(); });
}
void GAUGE_CALL service_trigger_key_event(std::uint32_t key_event, std::uint32_t value) {
  Host* host = Host::active();
  if (host == nullptr) return;
  const std::uint32_t was = host->calls().enter_host();
  // Kept with the module's value; the list is emptied at each press.
  host->key_events().push_back({key_event, value});
  host->calls().leave_host(was);
}

// One table shared by every module, handed to each on load.
gauge_kit::HostServices g_service_table = {
    .element_list_query = service_query,
    .element_list_install = service_install,
    .element_list_initialise = service_initialise,
    .element_list_update = service_update,
    .element_list_generate = service_generate,
    .element_list_draw = service_draw,
    .element_list_reserved = service_reserved,
    .element_list_kill = service_kill,
    .trigger_key_event = service_trigger_key_event,
};

}  // namespace

void HostVariables::set(std::uint32_t id, double value) {
  // Id 0 is dropped. The cap applies only to new ids, and an id already held is always updated.
  // The listed flag keeps each id once in the list: set(7,1) then set(7,2) lists 7 once.
  if (id == 0) return;
  auto found = values_.find(id);
  if (found == values_.end()) {
    // The throw comes before insertion, so values_ stays at the cap.
    if (values_.size() >= kMostVariables)
      throw HostError("variable " + std::to_string(id) + ": the host keeps at most " +
                      std::to_string(kMostVariables) + " variables, and they are all set");
    found = values_.emplace(id, Entry{value, false}).first;
  }
  found->second.value = value;
  if (!found->second.listed) {
    found->second.listed = true;
    set_since_taken_.push_back(id);
  }
}

void HostVariables::replace_with(const HostVariables& other) {
  // Ids come from both sides. Old {3,5} with other {5,9} lists 3, 5, 9 in ascending order (not
  // first-set order), and 3 now reads 0 with no entry to mark.
  std::vector<std::uint32_t> ids;
  for (const auto& [id, entry] : values_) ids.push_back(id);
  for (const auto& [id, entry] : other.values_)
    if (!values_.contains(id)) ids.push_back(id);
  values_.clear();
  for (const auto& [id, entry] : other.values_) values_.emplace(id, Entry{entry.value, false});
  // An id that is gone reads 0 now: it is listed as set too.
  set_since_taken_.clear();
  std::sort(ids.begin(), ids.end());
  for (const std::uint32_t id : ids) {
    set_since_taken_.push_back(id);
    if (const auto found = values_.find(id); found != values_.end()) found->second.listed = true;
  }
}

void HostVariables::take_set(std::vector<std::uint32_t>& ids) {
  // After the swap the list here is the emptied caller vector; the flags are cleared so the next
  // set lists each id again.
  ids.clear();
  ids.swap(set_since_taken_);
  for (const std::uint32_t id : ids)
    if (const auto found = values_.find(id); found != values_.end()) found->second.listed = false;
}

Host::Host() {
  // The services find their host through the one global pointer, so a second host is refused.
  if (g_active_host != nullptr) throw HostError("only one panel host may run at a time");
  g_active_host = this;
}

Host::~Host() {
  for (auto& instance : instances_) {
    try {
      if (instance->alive()) instance->kill();
    } catch (const GaugeFault&) {
      // The host is going: a kill routine's fault has no one to tell.
    }
  }
  // Instances go before modules, and modules go from the back, last loaded first.
  instances_.clear();
  while (!modules_.empty()) modules_.pop_back();
  g_active_host = nullptr;
}

Host* Host::active() {
  return g_active_host;
}

gauge_kit::HostServices* Host::service_table() {
  return &g_service_table;
}

LoadedModule& Host::load(const std::string& path) {
  // Paths are compared exactly, so two spellings of one file load twice.
  for (auto& module : modules_)
    if (module->path() == path) return *module;
  // If LoadedModule's constructor throws, nothing is added.
  modules_.push_back(std::make_unique<LoadedModule>(path, &g_service_table, calls_, copies_));
  return *modules_.back();
}

LoadedModule* Host::loaded(const std::string& path) {
  for (auto& module : modules_)
    if (module->path() == path) return module.get();
  return nullptr;
}

void Host::hide_sound_library(bool hide) {
  copies_.hide_sound_library(hide);
  // Only hiding changes the platform's library search; passing false resets the copies' setting
  // alone.
  if (hide) gauge_platform::leave_current_folder_out_of_library_search();
}

void Host::unload(LoadedModule& module) {
  std::optional<GaugeFault> fault;
  for (auto& instance : instances_) {
    try {
      // Every live instance of the module is killed even after one faults; only the first fault is
      // kept.
      if (&instance->module() == &module && instance->alive()) instance->kill();
    } catch (const GaugeFault& failed) {
      if (!fault) fault = failed;
    }
  }
  // Dead instances of the module are removed too.
  std::erase_if(instances_, [&](const auto& instance) { return &instance->module() == &module; });
  try {
    module.close();
  } catch (const GaugeFault& failed) {
    if (!fault) fault = failed;
  }
  std::erase_if(modules_, [&](const auto& loaded) { return loaded.get() == &module; });
  if (fault) throw *fault;
}

GaugeInstance& Host::create(LoadedModule& module, gauge_kit::GaugeHeader& gauge) {
  return create(module, gauge, take_number());
}

GaugeInstance& Host::create(LoadedModule& module, gauge_kit::GaugeHeader& gauge, int number) {
  // Instances stay in number order, so that live_instances() is panel order.
  const auto at = std::find_if(instances_.begin(), instances_.end(),
                               [&](const auto& instance) { return instance->number() > number; });
  GaugeInstance& instance =
      **instances_.insert(at, std::make_unique<GaugeInstance>(*this, module, gauge, number));
  instance.create();
  return instance;
}

GaugeInstance* Host::instance(int number) {
  for (auto& instance : instances_)
    if (instance->number() == number) return instance.get();
  return nullptr;
}

std::vector<GaugeInstance*> Host::live_instances() {
  std::vector<GaugeInstance*> live;
  for (auto& instance : instances_)
    if (instance->alive() && !instance->faulted()) live.push_back(instance.get());
  return live;
}

void Host::kill_faulted() {
  for (auto& instance : instances_) {
    // The kill only releases host-side element state; its fault is dropped.
    if (!instance->alive() || !instance->faulted()) continue;
    try {
      instance->kill();  // calls nothing: its module faulted
    } catch (const GaugeFault&) {
    }
  }
}

GaugeInstance* Host::instance_for_root(ElementHeader* root) {
  // The driving instance wins, so instances sharing one gauge header, and thus one root, route to
  // the one running. Otherwise the first live one in number order is used.
  if (GaugeInstance* current = driving(); current != nullptr && current->root() == root) return current;
  for (auto& instance : instances_)
    if (instance->alive() && instance->root() == root) return instance.get();
  return nullptr;
}

}  // namespace panel_host
