#include "session.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/host_error.h"
#include "runtime/element_tree.h"
#include "script_line.h"

namespace panel_host {

using namespace gauge_kit;

std::uint64_t frames_due(double clock, double rate) {
  return static_cast<std::uint64_t>(std::floor(clock * rate + 1e-9));
}

Session::Session(Host& host, const std::string& module_path, const std::string& gauge_name, double rate)
    : host_(host), rate_(rate) {
  PanelSlot slot;
  slot.module_name = module_path;
  slot.gauge_name = gauge_name;
  slot.module_path = module_path;
  slots_.push_back(std::move(slot));
  load_slots();
  if (slots_.front().instance == nullptr) throw HostError(slots_.front().problem);
}

Session::Session(Host& host, const PanelConfig& config, const PanelWindow& window,
                 const ModuleFinder& find_module, double rate)
    : host_(host), panel_(true), config_(&config), window_(&window), rate_(rate) {
  for (const PanelGaugeLine& line : window.gauges) {
    PanelSlot slot;
    slot.module_name = line.module;
    slot.gauge_name = line.gauge;
    slot.line = line.line;
    slot.box = {line.x, line.y, line.width, line.height};
    if (const std::optional<std::string> path = find_module(line.module)) slot.module_path = *path;
    slots_.push_back(std::move(slot));
  }
  load_slots();
}

Session::~Session() {
  for (GaugeInstance* instance : host_.live_instances()) instance->kill();
  for (const PanelSlot& slot : slots_)
    if (!slot.module_path.empty())
      if (LoadedModule* module = host_.loaded(slot.module_path)) host_.unload(*module);
}

void Session::load_slots() {
  host_.restart_numbering();
  for (PanelSlot& slot : slots_) {
    slot.number = host_.take_number();
    fill_slot(slot);
  }
  current_ = slots_.empty() ? 0 : slots_.front().number;
  ++layout_version_;
}

void Session::fill_slot(PanelSlot& slot) {
  slot.instance = nullptr;
  slot.problem.clear();
  if (slot.module_path.empty()) {
    slot.problem = "module " + slot.module_name + " not found";
  } else {
    try {
      LoadedModule& module = host_.load(slot.module_path);
      slot.instance = &host_.create(module, module.gauge(slot.gauge_name), slot.number);
    } catch (const HostError& error) {
      slot.problem = error.what();
    }
  }
  if (!slot.problem.empty() && panel_)
    warnings_.push_back({slot.line, slot.module_name + "!" + slot.gauge_name +
                                        " is shown as a placeholder: " + slot.problem});
}

GaugeInstance* Session::current() const {
  GaugeInstance* instance = host_.instance(current_);
  return instance != nullptr && instance->alive() ? instance : nullptr;
}

bool Session::current_is_placeholder() const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const PanelSlot& slot) {
    return slot.number == current_ && slot.instance == nullptr;
  });
}

GaugeInstance& Session::require_current() const {
  if (GaugeInstance* instance = current()) return *instance;
  for (const PanelSlot& slot : slots_)
    if (slot.number == current_ && slot.instance == nullptr)
      throw ScriptError("gauge " + std::to_string(current_) + " (" + slot.module_name + "!" +
                        slot.gauge_name + ") is a placeholder: " + slot.problem);
  throw ScriptError("no current instance (it was killed; 'use K' or 'new' makes one current)");
}

void Session::use(int number, const std::string& as_written) {
  GaugeInstance* instance = host_.instance(number);
  const bool placeholder = std::any_of(slots_.begin(), slots_.end(), [&](const PanelSlot& slot) {
    return slot.number == number && slot.instance == nullptr;
  });
  if (instance == nullptr && !placeholder) throw ScriptError("there is no instance " + as_written);
  if (instance != nullptr && !instance->alive()) throw ScriptError("instance " + as_written + " was killed");
  current_ = number;
}

std::vector<std::int32_t> Session::failure_keys() const {
  std::set<std::int32_t> keys;
  for (GaugeInstance* instance : host_.live_instances())
    for (const ElementState& state : instance->elements())
      for (const FailureRecord* record = state.element().failures; record != nullptr && record->key != 0;
           ++record)
        keys.insert(record->key);
  return {keys.begin(), keys.end()};
}

std::vector<std::uint32_t> Session::variable_ids() const {
  std::set<std::uint32_t> ids;
  for (GaugeInstance* instance : host_.live_instances())
    for (const ElementState& state : instance->elements())
      for (const HostVariable* source : element_sources(state.element()))
        if (source->id != 0) ids.insert(source->id);
  return {ids.begin(), ids.end()};
}

void Session::update(std::int64_t passes, bool draw) {
  if (!panel_) {
    GaugeInstance& instance = require_current();
    for (std::int64_t i = 0; i < passes; ++i) {
      instance.update();
      if (draw) instance.draw();
    }
    return;
  }
  for (std::int64_t i = 0; i < passes; ++i) {
    for (GaugeInstance* instance : host_.live_instances()) instance->update();
    if (draw)
      for (GaugeInstance* instance : host_.live_instances()) instance->draw();
  }
}

void Session::draw() {
  if (!panel_) {
    require_current().draw();
    return;
  }
  for (GaugeInstance* instance : host_.live_instances()) instance->draw();
}

void Session::run_frame() {
  const std::vector<GaugeInstance*> live = host_.live_instances();
  for (GaugeInstance* instance : live) instance->update();
  for (GaugeInstance* instance : live) instance->draw();
  ++frames_;
  if (after_frame) after_frame(*this);
}

void Session::wait(double seconds) {
  clock_ += seconds;
  const std::uint64_t due = frames_due(clock_, rate_);
  while (waited_frames_ < due) {
    ++waited_frames_;
    run_frame();
  }
}

GaugeInstance& Session::add_instance() {
  GaugeInstance* model = host_.instance(current_);
  LoadedModule* module = nullptr;
  GaugeHeader* gauge = nullptr;
  if (model != nullptr) {
    module = &model->module();
    gauge = &model->gauge();
  } else if (!panel_ && slots_.front().instance != nullptr) {
    module = host_.loaded(slots_.front().module_path);
    if (module != nullptr) gauge = &module->gauge(slots_.front().gauge_name);
  }
  if (module == nullptr || gauge == nullptr)
    throw ScriptError("no current gauge to make another instance of");
  GaugeInstance& instance = host_.create(*module, *gauge);
  current_ = instance.number();
  return instance;
}

void Session::kill_current() {
  require_current().kill();
  ++layout_version_;
}

void Session::reload() {
  std::vector<std::string> paths;
  for (const PanelSlot& slot : slots_)
    if (!slot.module_path.empty() && std::find(paths.begin(), paths.end(), slot.module_path) == paths.end())
      paths.push_back(slot.module_path);
  for (const std::string& path : paths)
    if (LoadedModule* module = host_.loaded(path)) host_.unload(*module);
  // Instances of `new` that outlived their module are gone with it.
  for (GaugeInstance* instance : host_.live_instances()) instance->kill();
  warnings_.clear();
  load_slots();
  if (!panel_ && slots_.front().instance == nullptr) throw HostError(slots_.front().problem);
}

std::optional<std::string> Session::reload_module(const std::string& path) {
  if (LoadedModule* module = host_.loaded(path)) host_.unload(*module);
  std::optional<std::string> problem;
  for (PanelSlot& slot : slots_) {
    if (slot.module_path != path) continue;
    fill_slot(slot);
    if (slot.instance == nullptr && !problem) problem = slot.problem;
  }
  ++layout_version_;
  return problem;
}

}  // namespace panel_host
