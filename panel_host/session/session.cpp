/*
 * Builds and drives a panel session: each slot names a module and gauge, gets an instance number
 * from the host in panel order, and either holds a live instance or stays a placeholder with its
 * problem. `apply` sends each typed command through `Applier` to the matching session method, and
 * gauge faults end there: under Stop they propagate, under SetAside `set_aside` turns the faulted
 * module's slots into placeholders and the others run on. `layout_version_` is bumped whenever
 * instances are replaced or killed. The clock runs frames so that the total frame count always
 * follows the total waited time.
 */
#include "session.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "common/host_error.h"
#include "runtime/element_tree.h"
#include "runtime/mouse_regions.h"
#include "sound_ledger.h"

namespace panel_host {

using namespace gauge_kit;

namespace {

// A press or a hover names a pixel of the gauge's own (its root bitmap's).
void check_on_gauge(const GaugeInstance& instance, int x, int y) {
  // Appended, not "(" + string: GCC 12 at -O3 warns falsely about that form.
  std::string point = "(";
  point += std::to_string(x) + ", " + std::to_string(y) + ")";
  const std::string gauge = std::string("gauge \"") + instance.gauge().name + "\"";
  const std::optional<BitmapSize> size = instance.size();
  if (!size) throw SessionError(point + ": " + gauge + " has no pixels (its module lacks its root bitmap)");
  // Bounds are exclusive of the size: a gauge 100 pixels wide takes x from 0 to 99, and x = 100 is
  // rejected.
  if (x < 0 || y < 0 || x >= size->width || y >= size->height)
    throw SessionError(point + " lies outside " + gauge + ", whose pixels are x 0 ... " +
                       std::to_string(size->width - 1) + ", y 0 ... " + std::to_string(size->height - 1));
}

}  // namespace

// The 1e-9 absorbs float error from summed waits: a product of 2.9999999999 becomes 3.0000000009,
// so it floors to 3 frames rather than 2.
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
  // Unlike a panel session, a gauge session cannot carry on as a placeholder, so a failed load
  // ends construction with the slot's problem.
  if (slots_.front().instance == nullptr) throw HostError(slots_.front().problem);
}

Session::Session(Host& host, const PanelConfig& config, const PanelWindow& window,
                 const ModuleFinder& find_module, double rate)
    : Session(host, config, std::vector<const PanelWindow*>{&window}, find_module, rate) {}

// Slots follow the windows in the order given, and within each window its gauge lines. A module
// the finder cannot place leaves `module_path` empty, which `fill_slot` turns into a placeholder.
Session::Session(Host& host, const PanelConfig& config, std::vector<const PanelWindow*> windows,
                 const ModuleFinder& find_module, double rate)
    : host_(host), panel_(true), config_(&config), windows_(std::move(windows)), rate_(rate) {
  if (windows_.empty()) throw HostError(config.path + ": a panel session needs a window");
  for (const PanelWindow* window : windows_)
    for (const PanelGaugeLine& line : window->gauges) {
      PanelSlot slot;
      slot.module_name = line.module;
      slot.gauge_name = line.gauge;
      slot.line = line.line;
      slot.box = {line.x, line.y, line.width, line.height};
      slot.window = window;
      if (const std::optional<std::string> path = find_module(line.module)) slot.module_path = *path;
      slots_.push_back(std::move(slot));
    }
  load_slots();
}

// Only GaugeFault is caught here; any other exception from close() still leaves the destructor.
Session::~Session() {
  try {
    close();
  } catch (const GaugeFault&) {
    // The session is going: nobody to tell.
  }
}

// `keep_first` runs every step even after a fault and keeps only the first fault. So every live
// instance of the host is killed, including ones made by `new`, and every slot's loaded module is
// unloaded before anything is thrown.
void Session::close() {
  std::optional<GaugeFault> fault;
  auto keep_first = [&](auto step) {
    try {
      step();
    } catch (const GaugeFault& failed) {
      if (!fault) fault = failed;
    }
  };
  for (GaugeInstance* instance : host_.live_instances()) keep_first([instance] { instance->kill(); });
  for (const PanelSlot& slot : slots_)
    if (!slot.module_path.empty())
      if (LoadedModule* module = host_.loaded(slot.module_path)) keep_first([&] { host_.unload(*module); });
  if (fault) throw *fault;
}

// Restarting the numbering gives the slots 1, 2, 3… in slot order. The first slot becomes current
// even when it is a placeholder.
void Session::load_slots() {
  host_.restart_numbering();
  for (PanelSlot& slot : slots_) {
    slot.number = host_.take_number();
    fill_slot(slot);
  }
  current_ = slots_.empty() ? 0 : slots_.front().number;
  ++layout_version_;
}

// A slot is cleared, then either holds an instance or gets a problem. A HostError becomes its
// problem. A GaugeFault during load or creation propagates under Stop; under SetAside it is
// recorded on the slot and queued for `take_set_aside_faults`.
void Session::fill_slot(PanelSlot& slot) {
  slot.instance = nullptr;
  slot.problem.clear();
  slot.fault.reset();
  if (slot.module_path.empty()) {
    slot.problem = "module " + slot.module_name + " not found";
  } else {
    try {
      LoadedModule& module = host_.load(slot.module_path);
      slot.instance = &host_.create(module, module.gauge(slot.gauge_name), slot.number);
    } catch (const HostError& error) {
      slot.problem = error.what();
    } catch (const GaugeFault& fault) {
      if (fault_policy_ == FaultPolicy::Stop) throw;
      slot.instance = nullptr;
      slot.problem = fault.message();
      slot.fault = fault_event(fault);
      set_aside_.push_back(*slot.fault);
    }
  }
  // Warnings exist only in panel sessions, and carry the panel.cfg line of the slot.
  if (!slot.problem.empty() && panel_)
    warnings_.push_back({slot.line, slot.module_name + "!" + slot.gauge_name +
                                        " is shown as a placeholder: " + slot.problem});
}

// Null both when the number has no instance (a placeholder) and when its instance was killed.
GaugeInstance* Session::current() const {
  GaugeInstance* instance = host_.instance(current_);
  return instance != nullptr && instance->alive() ? instance : nullptr;
}

bool Session::current_is_placeholder() const {
  return placeholder_slot(current_) != nullptr;
}

// A slot with no instance is a placeholder, whether it never loaded or was set aside after a
// fault.
const PanelSlot* Session::placeholder_slot(int number) const {
  for (const PanelSlot& slot : slots_)
    if (slot.number == number && slot.instance == nullptr) return &slot;
  return nullptr;
}

std::string Session::placeholder_problem(const PanelSlot& slot) {
  return "gauge " + std::to_string(slot.number) + " (" + slot.module_name + "!" + slot.gauge_name +
         ") is a placeholder: " + slot.problem;
}

GaugeInstance& Session::require_current() const {
  if (GaugeInstance* instance = current()) return *instance;
  if (const PanelSlot* placeholder = placeholder_slot(current_))
    throw SessionError(placeholder_problem(*placeholder));
  throw SessionError("no current instance (it was killed; 'use K' or 'new' makes one current)");
}

// A placeholder's number may be made current, so commands that need an instance will then fail
// with the placeholder's problem; a killed instance is refused.
void Session::use(int number) {
  GaugeInstance* instance = host_.instance(number);
  const std::string named = std::to_string(number);
  if (instance == nullptr && placeholder_slot(number) == nullptr)
    throw SessionError("there is no instance " + named);
  if (instance != nullptr && !instance->alive()) throw SessionError("instance " + named + " was killed");
  current_ = number;
}

// Each element's failure list ends at a null list or a record with key 0. The set removes keys
// listed by several elements and sorts them ascending.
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

// A gauge session needs a current instance and throws before any pass without one. A panel session
// updates every live instance, then draws them all, in each pass. Zero or negative `passes` does
// nothing. `check_stop` before each pass lets a stop land between passes.
void Session::update(std::int64_t passes, bool draw) {
  if (!panel_) {
    GaugeInstance& instance = require_current();
    for (std::int64_t i = 0; i < passes; ++i) {
      check_stop();
      instance.update();
      if (draw) instance.draw();
    }
    return;
  }
  for (std::int64_t i = 0; i < passes; ++i) {
    check_stop();
    each_live([](GaugeInstance& instance) { instance.update(); });
    if (draw) each_live([](GaugeInstance& instance) { instance.draw(); });
  }
}

void Session::draw() {
  if (!panel_) {
    require_current().draw();
    return;
  }
  each_live([](GaugeInstance& instance) { instance.draw(); });
}

// Under Stop a fault leaves this loop at once. Under SetAside it is caught, the module is set
// aside, and the loop goes on to the next instance.
template <class Step>
void Session::each_live(Step step) {
  for (GaugeInstance* instance : host_.live_instances()) {
    if (!instance->alive()) continue;  // set aside by an earlier one's fault
    if (fault_policy_ == FaultPolicy::Stop) {
      step(*instance);
      continue;
    }
    try {
      step(*instance);
    } catch (const GaugeFault& fault) {
      set_aside(fault);
    }
  }
}

void Session::set_aside(const GaugeFault& fault) {
  // The slots of the faulted module, before its instances are gone.
  std::vector<PanelSlot*> faulted;
  for (PanelSlot& slot : slots_)
    if (slot.instance != nullptr && slot.instance->faulted()) faulted.push_back(&slot);
  // After this the faulted instances are gone, so the slots had to be found first. Instances made
  // by `new` are killed too, but they have no slot to mark.
  host_.kill_faulted();
  const event::Fault told = fault_event(fault);
  for (PanelSlot* slot : faulted) {
    slot->instance = nullptr;
    slot->problem = fault.message();
    slot->fault = told;
    modules_set_aside_.insert_or_assign(slot->module_path, fault);
  }
  ++layout_version_;
  set_aside_.push_back(told);
}

// Matches slots by path, or by module stem when `path` is empty. Unlike `set_aside`, it queues no
// fault into `set_aside_`.
void Session::set_aside_module(const std::string& path, const std::string& stem, const GaugeFault& fault) {
  const auto named = [&](const PanelSlot& slot) {
    if (slot.module_path.empty()) return false;
    if (!path.empty()) return slot.module_path == path;
    // The module as a call record names it.
    return CallSubject::of(slot.module_path, "", 0).module == stem;
  };
  const event::Fault told = fault_event(fault);
  for (PanelSlot& slot : slots_) {
    if (!named(slot)) continue;
    try {
      if (slot.instance != nullptr) slot.instance->kill();
      if (LoadedModule* module = host_.loaded(slot.module_path)) host_.unload(*module);
    } catch (const GaugeFault&) {
      // It faults again on its way out: it is set aside all the same.
    }
    slot.instance = nullptr;
    slot.problem = fault.message();
    slot.fault = told;
    modules_set_aside_.insert_or_assign(slot.module_path, fault);
  }
  ++layout_version_;
}

// A relaxed load suffices: it only needs to see the flag eventually, and it orders no other data.
// SessionStopped is a SessionError, so callers that handle one handle both.
void Session::check_stop() const {
  if (stop_requested_ != nullptr && stop_requested_->load(std::memory_order_relaxed)) throw SessionStopped();
}

// Runs in gauge sessions too, over every live instance; `frames_` counts these frames as well as
// those of `wait`.
void Session::run_frame() {
  check_stop();
  each_live([](GaugeInstance& instance) { instance.update(); });
  each_live([](GaugeInstance& instance) { instance.draw(); });
  ++frames_;
  if (after_frame) after_frame(*this);
}

// Frames due come from the total clock, so leftovers carry over. At 18 frames a second, a wait of
// 0.05 s reaches 0.9 frames and runs none. A second wait of 0.05 s reaches 1.8 frames and runs
// one. `run_frame` alone does not advance `waited_frames_`.
void Session::wait(double seconds) {
  clock_ += seconds;
  const std::uint64_t due = frames_due(clock_, rate_);
  while (waited_frames_ < due) {
    ++waited_frames_;
    run_frame();
  }
}

// The model is the current instance, killed or not. When there is none, a gauge session falls back
// to its first slot's module, provided that slot ever got an instance. The new instance takes the
// host's next number and is not added to `slots_`.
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
    throw SessionError("no current gauge to make another instance of");
  GaugeInstance& instance = host_.create(*module, *gauge);
  current_ = instance.number();
  return instance;
}

void Session::kill_current() {
  require_current().kill();
  ++layout_version_;
}

// Forgets set-aside modules and unloads each distinct module path once. It then kills any instance
// still alive, such as ones made by `new`. Reloading renumbers the slots from 1, and a gauge
// session whose gauge cannot load throws HostError as the constructor does.
void Session::reload() {
  modules_set_aside_.clear();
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

// Only slots with this path are refilled, keeping their numbers. The returned problem is that of
// the first such slot left as a placeholder.
std::optional<std::string> Session::reload_module(const std::string& path) {
  modules_set_aside_.erase(path);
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

// Checks run in this order: the number unknown, then its instance killed, then the slot a
// placeholder.
GaugeInstance& Session::mouse_target(std::optional<int> number) const {
  if (!number) return require_current();
  GaugeInstance* instance = host_.instance(*number);
  const PanelSlot* placeholder = placeholder_slot(*number);
  const std::string named = std::to_string(*number);
  if (instance == nullptr && placeholder == nullptr) throw SessionError("there is no instance " + named);
  if (instance != nullptr && !instance->alive()) throw SessionError("instance " + named + " was killed");
  if (instance == nullptr) throw SessionError(placeholder_problem(*placeholder));
  return *instance;
}

void Session::press(const command::Press& press, EventSink& events) {
  GaugeInstance& instance = mouse_target(press.instance);
  check_on_gauge(instance, press.x, press.y);
  const MouseOutcome outcome = instance.press(press.x, press.y, press.ticks);
  event::Click click;
  // The instance number is reported when the press named one, or in a panel, where the default is
  // ambiguous.
  if (press.instance || panel_) click.instance = instance.number();
  click.x = press.x;
  click.y = press.y;
  if (outcome.rect >= 0) click.rect = outcome.rect;
  click.cursor = outcome.cursor;
  const std::vector<KeyEvent>& keys = host_.key_events();
  // Only key events raised by this press are reported: those from `first_key_event` to the end of
  // the host's list.
  click.key_events.assign(keys.begin() + static_cast<std::ptrdiff_t>(outcome.first_key_event), keys.end());
  click.callbacks = outcome.callbacks;
  events.on(click);
}

void Session::hover(const command::Hover& hover, EventSink& events) {
  GaugeInstance& instance = mouse_target(hover.instance);
  check_on_gauge(instance, hover.x, hover.y);
  const BitmapSize size = instance.size().value_or(BitmapSize{0, 0});
  // The hover is answered from the gauge's mouse rectangles alone, without calling into the gauge.
  const MouseHit hit = hit_test(instance.gauge().mouse_rects, size.width, size.height, hover.x, hover.y);
  event::Hover found;
  if (hover.instance || panel_) found.instance = instance.number();
  found.x = hover.x;
  found.y = hover.y;
  found.cursor = hit.cursor;
  found.tooltip_id = hit.tooltip_id;
  if (hit.tooltip_text != nullptr) found.tooltip_text = hit.tooltip_text;
  events.on(found);
}

// `reported_` is reused across reports; a placeholder is reported with its number and no elements.
void Session::report_state(GaugeInstance* instance, int number, EventSink& events) {
  reported_.instance = number;
  if (instance != nullptr)
    take_element_states(*instance, reported_.elements);
  else
    reported_.elements.clear();
  events.on(reported_);
}

void Session::report_current(EventSink& events) {
  if (GaugeInstance* instance = current()) return report_state(instance, instance->number(), events);
  // A placeholder has no elements; anything else is an error.
  if (!current_is_placeholder()) require_current();
  report_state(nullptr, current_, events);
}

// The map sorts by instance number. `emplace` never replaces a live instance with a placeholder of
// the same number.
void Session::report_all(EventSink& events) {
  std::map<int, GaugeInstance*> numbered;
  for (GaugeInstance* instance : host_.live_instances()) numbered[instance->number()] = instance;
  for (const PanelSlot& slot : slots_)
    if (slot.instance == nullptr) numbered.emplace(slot.number, nullptr);
  for (const auto& [number, instance] : numbered) report_state(instance, number, events);
}

// One overload per command alternative; `std::visit` picks the one matching the command's type.
struct Session::Applier {
  Session& session;
  EventSink& events;

  void operator()(const command::SetVariable& set) const { session.set_variable(set.id, set.value); }
  void operator()(const command::Update& update) const {
    // A command that cannot report its state fails before any pass.
    if (session.current() == nullptr && !session.current_is_placeholder()) session.require_current();
    session.update(update.passes, update.draw);
    session.report_current(events);
  }
  void operator()(const command::Draw&) const { session.draw(); }
  void operator()(const command::ReportState& report) const {
    if (report.all)
      session.report_all(events);
    else
      session.report_current(events);
  }
  void operator()(const command::Wait& wait) const { session.wait(wait.seconds); }
  void operator()(const command::Frame&) const { session.run_frame(); }
  void operator()(const command::Press& press) const { session.press(press, events); }
  void operator()(const command::Hover& hover) const { session.hover(hover, events); }
  void operator()(const command::Service& service) const {
    GaugeInstance& instance = session.require_current();
    // `service` exists only for gauges whose header version is 800; any other version is refused
    // before the gauge is called.
    if (instance.gauge().version != gauge_kit::kHeaderVersion800)
      throw SessionError(std::string("service needs a version 800 gauge; \"") + instance.gauge().name +
                         "\" has version " + std::to_string(instance.gauge().version));
    instance.service(service.id);
    events.on(event::Service{service.id});
  }
  void operator()(const command::NewInstance&) const {
    events.on(event::NewInstance{session.add_instance().number()});
  }
  void operator()(const command::Use& use) const { session.use(use.instance); }
  void operator()(const command::Kill&) const { session.kill_current(); }
  void operator()(const command::Reload&) const {
    try {
      session.reload();
    } catch (const HostError& error) {
      // Rethrown as SessionError so that `apply` fails with the error type it documents.
      throw SessionError(error.what());
    }
  }
  void operator()(const command::ReportSound&) const { events.on(sound_report()); }
  void operator()(const command::Fail& fail) const { session.fail(fail.key); }
  void operator()(const command::Repair& repair) const { session.repair(repair.key); }
  void operator()(const command::Night& night) const { session.set_night(night.on); }
};

// The fault event goes out before either policy acts. Under SetAside the fault is absorbed and
// `apply` returns normally.
void Session::apply(const Command& command, EventSink& events) {
  try {
    std::visit(Applier{*this, events}, command);
  } catch (const GaugeFault& fault) {
    events.on(fault_event(fault));
    if (fault_policy_ == FaultPolicy::Stop) throw;
    set_aside(fault);
  }
}

}  // namespace panel_host
