/*
 * Holds the open panel session and one Screen per shown window, and is the one place the panel
 * thread changes or reads that session. tick runs once a frame: it mirrors state for a supervisor,
 * reloads changed module files, feeds outside data, repeats a held button, advances the session
 * one frame, then publishes faults, keys, session changes, variables and each window's frame, and
 * only to streams that have clients. Each Screen remembers what its clients were last sent (pixels
 * through sent and unsent, element states through sent_states), so a frame carries only changes.
 * start_stream brings a window's clients up to date before giving a newcomer the whole picture.
 * Request methods set mirror_behind_ so the next tick writes the mirror, and move keys_seen_ past
 * keys they have published themselves.
 */
#include "panel_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "common/host_error.h"
#include "net/http_message.h"
#include "render/fonts.h"
#include "render/png_writer.h"
#include "report/placement_json.h"
#include "runtime/element_tree.h"
#include "runtime/variable_catalogue.h"
#include "session/event_json.h"

namespace panel_host {
namespace {

namespace fs = std::filesystem;
using namespace gauge_kit;

// How often tick looks at the watched module files for a change; the first look comes one interval
// after the constructor finishes.
constexpr std::chrono::seconds kFileCheckInterval{1};
// A module file changed this recently may still be being written.
constexpr std::chrono::milliseconds kSettleTime{300};
// How often the replay's position goes to the page.
constexpr int kReplayStatusFrames = 4;
// How often a supervised worker copies its state where the supervisor reads it.
constexpr std::chrono::milliseconds kMirrorInterval{250};
// A worker that survived a crash or a hang ends this long after telling the
// pages, so that they and the request that ran into it are answered.
constexpr std::chrono::milliseconds kReplaceDelay{300};
// The exit status tick ends the process with once replaced_at_ has passed, after setting
// mirror_->restart.
constexpr int kReplaceMe = 75;

// A gauge's place in its window's picture, as [x, y, width, height] in the view's pixels.
Json box_json(const GaugeView& view) {
  return {view.x, view.y, view.width, view.height};
}

// index counts every element, not only needles, so "element" is the needle's position in the
// instance's whole element list: elements [bitmap, needle, needle] give 1 and 2.
Json needles_json(const GaugeInstance& instance) {
  Json needles = Json::array();
  int index = 0;
  for (const ElementState& state : instance.elements()) {
    const ElementHeader& element = state.element();
    if (element.kind == ElementKind::Needle) {
      const auto& needle = element_as<NeedleElement>(const_cast<ElementHeader*>(&element));
      needles.push_back({{"element", index},
                         {"pivot", {element.position.x, element.position.y}},
                         {"points", scale_points_json(read_needle_scale(needle))}});
    }
    ++index;
  }
  return needles;
}

// The gauge's mouse rectangles, turned into regions of the bitmap size it is drawn at.
Json mouse_json(const GaugeInstance& instance, BitmapSize size) {
  return mouse_regions_json(mouse_regions(instance.gauge().mouse_rects, size.width, size.height));
}

// The file name without its directory and last extension: "/a/b/engine.gau" gives "engine".
std::string module_display_name(const std::string& name) {
  return fs::path(name).stem().string();
}

// A view with a window describes that window; a view without one is a single gauge session, named
// after its first slot and titled module!gauge, such as "engine!rpm".
ServedWindow describe_window(const PanelView& view) {
  ServedWindow described{.width = view.width(), .height = view.height()};
  if (const PanelWindow* window = view.window()) {
    described.name = window->name;
    described.title = window->title;
    described.ident = window->ident;
    described.kind = window->kind == PanelKind::Window ? "window" : "virtual cockpit";
    described.visible = window->visible;
  } else {
    const PanelSlot& slot = view.session().slots().front();
    described.name = slot.gauge_name;
    described.title = module_display_name(slot.module_name) + "!" + slot.gauge_name;
    described.kind = "gauge";
  }
  return described;
}

}  // namespace

// The replace handler puts a replacement character for invalid UTF-8 inside a string, where dump
// would otherwise throw.
std::string stream_json(const Json& value) {
  // One line: the dump escapes every newline inside strings.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The order matters: the session must exist before the mirror is restored, the views are made
// before the script runs, and the module files are stamped before set-aside stamps are laid over
// them.
PanelState::PanelState(const ServeSettings& settings, PanelEvents& events, std::ostream& warnings)
    : events_(events),
      warnings_(warnings),
      scale_(settings.scale),
      sources_(settings.frame_sources),
      feed_(settings.feed) {
  // The script file is checked and opened before the panel opens, but it runs only once the views
  // exist.
  std::ifstream script;
  if (!settings.script.empty()) {
    check_input_file(settings.script);
    script.open(settings.script);
  }
  opened_ = open_whole_panel(settings.source, warnings);
  // From here on a gauge's fault costs that gauge, not the session.
  session().set_fault_policy(FaultPolicy::SetAside);
  // A worker started by a supervisor restores the state its predecessor mirrored, and puts the
  // host's call record in the mirror's.
  mirror_ = settings.mirror;
  restore_mirrored(session(), settings.restored);
  if (mirror_ != nullptr) session().host().calls().place_record(mirror_->call);
  Warnings drawing = printed_warnings(settings.source, warnings);
  // With no window shown there is a single screen for the whole session; otherwise there is one
  // per shown window, in opened_->shown order, so a screen's index is also its index in
  // windows_.list.
  if (opened_->shown.empty())
    screens_.push_back({std::make_unique<PanelView>(session(), scale_, drawing), {}, {}, {}});
  for (const PanelWindow* window : opened_->shown)
    screens_.push_back({std::make_unique<PanelView>(session(), *window, scale_, drawing), {}, {}, {}});
  for (const Screen& screen : screens_) windows_.list.push_back(describe_window(*screen.view));
  windows_.first = opened_->first_shown;
  // runner_ reports into collected_ for run_script; the start-up script runs on its own runner,
  // and its events are dropped.
  runner_ = std::make_unique<ScriptRunner>(session(), collected_);
  if (script.is_open()) {
    NoEvents none;
    ScriptRunner(session(), none).run(script, settings.script);
  }
  playback_ = std::make_unique<Playback>(settings.playback, session());
  // Key events made so far, by the start-up script among others, are never published as stray
  // keys.
  keys_seen_ = session().host().key_events().size();
  watch_modules();
  // A module set aside by an earlier worker comes back when its file changes
  // from what it was then.
  for (const SetAsideModule& module : settings.restored.set_aside)
    for (WatchedModule& watched : watched_)
      if (watched.path == module.path && (module.modified != 0 || module.size != 0)) {
        // The file's stamp as the earlier worker recorded it replaces the fresh one, so
        // check_modules reloads the module only if the file now differs from that stamp; a zero
        // time and size mean no stamp was kept, and the fresh one stays.
        watched.modified = fs::file_time_type(fs::file_time_type::duration(module.modified));
        watched.size = module.size;
      }
  if (mirror_ != nullptr) write_state_mirror();
  started_ = std::chrono::steady_clock::now();
  next_file_check_ = started_ + kFileCheckInterval;
}

// The playback, the script runner and the views are built on session(), so they are destroyed
// before opened_; the font caches go last, after the modules are unloaded.
PanelState::~PanelState() {
  playback_.reset();
  runner_.reset();
  screens_.clear();
  // Kills every instance and unloads every module: their last service.
  opened_.reset();
  release_font_caches();
}

// Seconds since construction on the steady clock; every published event and frame is stamped with
// it.
double PanelState::time() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// The view's damage gathers in unsent until a frame sends it, or until tick forgets it for a
// window with no clients.
cairo_surface_t* PanelState::paint(std::size_t window) {
  // Painting also lays the view out again after a reload or a kill.
  Screen& screen = screens_[window];
  cairo_surface_t* frame = screen.view->paint();
  screen.unsent.add(screen.view->damaged());
  return frame;
}

// Maps an instance number to its screen index, rebuilding the map when the layout version moves or
// the map is empty. A slotted instance on a hidden window gives nullopt; a number with no slot at
// all falls to the first shown window.
std::optional<std::size_t> PanelState::window_of(int number) {
  if (layout_version_seen_ != session().layout_version() || window_of_number_.empty()) {
    layout_version_seen_ = session().layout_version();
    window_of_number_.clear();
    for (const PanelSlot& slot : session().slots())
      for (std::size_t i = 0; i < screens_.size(); ++i)
        if (screens_[i].view->window() == slot.window) window_of_number_[slot.number] = i;
  }
  if (const auto found = window_of_number_.find(number); found != window_of_number_.end())
    return found->second;
  const bool slotted = std::any_of(session().slots().begin(), session().slots().end(),
                                   [&](const PanelSlot& slot) { return slot.number == number; });
  if (slotted) return std::nullopt;  // on a window that is not shown
  return windows_.first;
}

// Each step reads what the one before it left: the file check may reload modules before the frame
// runs, and the publishing steps send what this frame produced.
void PanelState::tick() {
  const auto now = std::chrono::steady_clock::now();
  // The state the next worker would start from, before modules run again.
  if (mirror_ != nullptr && (replaced_at_ || mirror_behind_ || now >= next_mirror_)) {
    mirror_behind_ = false;
    next_mirror_ = now + kMirrorInterval;
    write_state_mirror();
    if (replaced_at_ && now >= *replaced_at_) {
      // What ran the crashed or hung code is not trusted with more.
      mirror_->restart = 1;
      // std::_Exit runs no destructors and flushes no streams, so the warnings are flushed by hand
      // first and no module code runs again.
      warnings_.flush();
      std::_Exit(kReplaceMe);
    }
  }
  if (now >= next_file_check_) {
    next_file_check_ = now + kFileCheckInterval;
    check_modules();
  }
  if (feed_) feed_->before_frame(session(), events_, time());
  for (const FrameSource& source : sources_) source(session());
  if (const std::optional<std::string> failed = playback_->before_frame())
    publish("replay-error", {{"time", time()}, {"error", *failed}});
  // While a replay runs, its position is published every kReplayStatusFrames frames, so every
  // fourth one.
  if (playback_->replaying() && ++frames_since_replay_status_ >= kReplayStatusFrames) {
    frames_since_replay_status_ = 0;
    publish("replay", playback_->status());
  }
  // A held repeat button is pressed again each frame while its instance lives; an answer that is
  // not a Click drops the hold.
  if (held_) {
    GaugeInstance* instance = session().host().instance(held_->instance);
    if (instance != nullptr && instance->alive()) {
      CollectedEvents pressed;
      session().apply(command::Press{.instance = held_->instance, .x = held_->x, .y = held_->y}, pressed);
      if (const auto* click = std::get_if<event::Click>(&pressed.events.back()))
        send_click(*click);
      else
        held_.reset();  // the gauge faulted
    } else {
      held_.reset();
    }
  }
  // The frame's events go into states_, which write_states clears and refills before it reads it.
  session().apply(command::Frame{}, states_);
  send_faults();
  send_stray_keys();
  send_session_if_changed();
  if (events_.has_clients(PanelEvents::kEveryWindow)) send_variables(false);
  // A window without clients forgets its damage and its sent states, so they don't pile up and the
  // next newcomer starts from an empty record.
  for (std::size_t window = 0; window < screens_.size(); ++window) {
    if (events_.has_clients(window)) {
      send_frame(window);
    } else {
      screens_[window].unsent.forget();
      screens_[window].sent_states.clear();
    }
  }
}

// Every set-aside fault is written to the warnings; it is published only when a stream of every
// window is open.
void PanelState::send_faults() {
  for (const event::Fault& fault : session().take_set_aside_faults()) {
    warnings_ << "panel-host: serve: " << fault.message << " (its module is set aside until it changes)"
              << std::endl;
    // In a supervised worker, any fault but "threw" schedules the replacement once, kReplaceDelay
    // from now; a later fault keeps the first time.
    if (mirror_ != nullptr && fault.fault != "threw" && !replaced_at_)
      replaced_at_ = std::chrono::steady_clock::now() + kReplaceDelay;
    if (!events_.has_clients(PanelEvents::kEveryWindow)) continue;
    std::string message;
    JsonText out(message, JsonText::Style::Compact);
    out.begin_object().key("time").number(time());
    write_event_members(out, SessionEvent{fault});
    out.end_object();
    events_.publish(PanelEvents::kEveryWindow, "fault", message);
  }
}

void PanelState::publish(std::string_view name, const Json& data) {
  if (events_.has_clients(PanelEvents::kEveryWindow))
    events_.publish(PanelEvents::kEveryWindow, name, stream_json(data));
}

// All writes every state and records nothing; Changed skips an instance whose elements equal what
// this window's clients last got, and records the rest; AllRemembered writes all and records all.
// Any mode but All needs a window, since the record is kept per screen. Returns how many states
// were written.
int PanelState::write_states(JsonText& out, StatesWritten which, std::optional<std::size_t> window) {
  states_.events.clear();
  session().apply(command::ReportState{.all = true}, states_);
  int written = 0;
  out.begin_array();
  for (const SessionEvent& reported : states_.events) {
    const auto& state = std::get<event::InstanceState>(reported);
    // window_of gives nullopt for an instance on a hidden window, so it is never written for a
    // shown one.
    if (window && window_of(state.instance) != window) continue;
    if (which != StatesWritten::All) {
      std::vector<event::ElementState>& sent = screens_[*window].sent_states[state.instance];
      if (which == StatesWritten::Changed && sent == state.elements) continue;
      sent = state.elements;
    }
    out.begin_object();
    write_event_members(out, reported);
    out.end_object();
    ++written;
  }
  out.end_array();
  return written;
}

// Each format's message is built only when a client takes that format: text carries PNG regions
// cut from the frame, binary carries the changed pixels.
void PanelState::publish_frame(std::size_t window, const FrameChanges& changes, cairo_surface_t* frame,
                               std::string_view states) {
  const FrameStamp stamp{static_cast<std::int64_t>(session().frames()), time()};
  if (events_.has_frame_clients(window, FrameFormat::Text))
    events_.publish_frame(window, FrameFormat::Text, json_frame_message(stamp, changes, frame, states));
  if (events_.has_frame_clients(window, FrameFormat::Binary))
    events_.publish_frame(window, FrameFormat::Binary, binary_frame_message(stamp, changes, states));
}

void PanelState::send_frame(std::size_t window) {
  cairo_surface_t* frame = paint(window);
  Screen& screen = screens_[window];
  // Takes the damage gathered since the last frame and, through sent, makes the changes these
  // clients need.
  const FrameChanges changes = screen.sent.take(frame, screen.unsent.take());
  std::string states;
  JsonText out(states, JsonText::Style::Compact);
  // Nothing changed on the picture and no state changed: nothing to send.
  if (write_states(out, StatesWritten::Changed, window) == 0 && changes.empty()) return;
  publish_frame(window, changes, frame, states);
}

// With no stream of every window open, send_variables only records the current values: the
// newcomer finds all of them in its session JSON, and later variable events carry changes made
// after this point.
StreamStart PanelState::start_stream(std::size_t window, FrameFormat format) {
  // Bring the window's clients up to date first: the newcomer's whole frame
  // is then the picture each of them has.
  send_variables(!events_.has_clients(PanelEvents::kEveryWindow));
  // Existing clients get one last frame, so that all of them hold the same picture; with none, the
  // view is painted to be current and the state record is cleared.
  Screen& screen = screens_[window];
  if (events_.has_clients(window)) {
    send_frame(window);
  } else {
    screen.sent_states.clear();
    paint(window);
  }
  // The frame every client of the window now has; the newcomer gets it whole.
  screen.unsent.forget();
  // The newcomer gets the session, then the whole frame; AllRemembered records every state as
  // sent, so the next Changed frame compares against what the newcomer now has.
  StreamStart start{.session = stream_json(session_json(window)), .frame = {}, .format = format};
  cairo_surface_t* frame = screen.view->frame();
  const FrameChanges whole = screen.sent.take_whole(frame);
  std::string states;
  JsonText out(states, JsonText::Style::Compact);
  write_states(out, StatesWritten::AllRemembered, window);
  const FrameStamp stamp{static_cast<std::int64_t>(session().frames()), time()};
  start.frame = format == FrameFormat::Text ? json_frame_message(stamp, whole, frame, states)
                                            : binary_frame_message(stamp, whole, states);
  return start;
}

// Compares each value with the last one sent, bit for bit; with only_take, values are recorded but
// not published. A value of 1.0 sent before is skipped; 0.0 after -0.0 differs bitwise and is
// sent.
void PanelState::send_variables(bool only_take) {
  Json changed = Json::object();
  for (const std::uint32_t id : session().variable_ids()) {
    const double value = session().variable(id);
    const auto sent = sent_variables_.find(id);
    // Bitwise, so that NaN stays NaN and is not sent again.
    if (sent != sent_variables_.end() && std::memcmp(&sent->second, &value, sizeof value) == 0) continue;
    sent_variables_[id] = value;
    changed[std::to_string(id)] = json_number(value);
  }
  if (!only_take && !changed.empty()) publish("variables", {{"time", time()}, {"values", changed}});
}

// Paints first so that the view is laid out after any reload or kill. Lists only the slots on this
// view's window, each either drawn, with a box, needles and mouse regions, or shown as a
// placeholder with its problem and fault.
Json PanelState::session_json(std::size_t window) {
  paint(window);
  const PanelView& view = *screens_[window].view;
  Session& live = session();
  std::map<int, std::size_t> drawn;  // instance number: the view's gauge
  for (std::size_t i = 0; i < view.gauge_count(); ++i) drawn[view.instance(i).number()] = i;
  Json instances = Json::array();
  for (const PanelSlot& slot : live.slots()) {
    if (slot.window != view.window()) continue;
    Json entry = {{"instance", slot.number},
                  {"module", module_display_name(slot.module_name)},
                  {"gauge", slot.gauge_name}};
    const auto found = drawn.find(slot.number);
    if (found != drawn.end()) {
      const GaugeInstance& instance = view.instance(found->second);
      // An instance whose size is not known yet reports [0, 0].
      const BitmapSize size = instance.size().value_or(BitmapSize{0, 0});
      entry["box"] = box_json(view.view(found->second));
      entry["size"] = {size.width, size.height};
      entry["problem"] = nullptr;
      entry["placeholder"] = nullptr;
      entry["fault"] = nullptr;
      entry["needles"] = needles_json(instance);
      entry["mouse"] = mouse_json(instance, size);
    } else {
      entry["box"] = nullptr;
      entry["size"] = nullptr;
      // A slot with no recorded problem was killed.
      entry["problem"] = slot.problem.empty() ? std::string("the instance was killed") : slot.problem;
      // A gauge session's picture is all the gauge's place.
      const std::optional<GaugeView> shown = view.window() == nullptr
                                                 ? GaugeView{0, 0, view.width(), view.height()}
                                                 : view.placeholder_of(slot.number);
      entry["placeholder"] = shown ? box_json(*shown) : Json(nullptr);
      // The fault as its one writer writes the event.
      entry["fault"] = slot.fault ? Json::parse(event_line(SessionEvent{*slot.fault})) : Json(nullptr);
      entry["needles"] = Json::array();
      entry["mouse"] = Json::array();
    }
    instances.push_back(std::move(entry));
  }
  Json variables = Json::array();
  for (const std::uint32_t id : live.variable_ids()) {
    const double value = live.variable(id);
    const VariableDescription description = describe_variable(id, value);
    variables.push_back({{"id", id},
                         {"value", json_number(value)},
                         {"name", description.name},
                         {"unit", description.unit},
                         {"min", description.min},
                         {"max", description.max}});
  }
  const std::set<std::int32_t>& failed = live.host().failed_keys();
  // source is the panel configuration's path, or for a single gauge session the module path of its
  // first slot.
  return {{"source", opened_->config ? opened_->config->path : live.slots().front().module_path},
          {"rate", live.rate()},
          {"scale", scale_},
          {"size", {view.width(), view.height()}},
          {"instances", instances},
          {"current", live.current_number()},
          {"variables", variables},
          {"failure_keys", live.failure_keys()},
          {"failed", Json(std::vector<std::int32_t>(failed.begin(), failed.end()))},
          {"night", live.night()},
          {"feed", feed_ ? feed_->status_json() : Json(nullptr)}};
}

// Layout version, night and failed keys decide whether the session changed; the first call only
// records them, since every client was given the session when its stream started.
void PanelState::send_session_if_changed() {
  SessionSummary summary{session().layout_version(), session().night(), session().host().failed_keys()};
  if (summary == sent_session_) return;
  const bool first = !sent_session_;
  sent_session_ = std::move(summary);
  // Each window's clients get their own window's session JSON.
  if (first) return;
  for (std::size_t window = 0; window < screens_.size(); ++window)
    if (events_.has_clients(window)) events_.publish(window, "session", stream_json(session_json(window)));
}

// Writes every instance's state with no window filter and leaves every sent record unchanged.
std::string PanelState::state_text() {
  std::string text;
  JsonText out(text);
  out.begin_object().key("frame").integer(static_cast<std::int64_t>(session().frames()));
  out.key("time").number(time()).key("instances");
  write_states(out, StatesWritten::All, std::nullopt);
  out.end_object();
  return text;
}

// A click without an instance is credited to the current one; keys_seen_ then moves past the
// click's keys, so send_stray_keys does not publish them again.
void PanelState::send_click(const event::Click& click) {
  const int instance = click.instance.value_or(session().current_number());
  send_keys(click.key_events, 0, instance);
  if (click.callbacks > 0)
    publish("callback", {{"time", time()},
                         {"instance", instance},
                         {"rect", click.rect ? Json(*click.rect) : Json(nullptr)},
                         {"count", click.callbacks}});
  keys_seen_ = session().host().key_events().size();
}

// Key events the host gained since keys_seen_ that no click accounted for, published with a null
// instance.
void PanelState::send_stray_keys() {
  const auto& keys = session().host().key_events();
  const std::size_t from = keys_seen_;
  keys_seen_ = keys.size();
  send_keys(keys, from, std::nullopt);
}

// Publishes keys[from..] as [id, value] pairs, then tells the feed about each of them with the
// sending gauge's name, empty when no instance is known.
void PanelState::send_keys(const std::vector<KeyEvent>& keys, std::size_t from, std::optional<int> instance) {
  if (keys.size() <= from) return;
  Json sent = Json::array();
  for (std::size_t i = from; i < keys.size(); ++i) sent.push_back({keys[i].id, keys[i].value});
  publish("keys",
          {{"time", time()}, {"instance", instance ? Json(*instance) : Json(nullptr)}, {"events", sent}});
  if (!feed_) return;
  const std::string gauge = instance ? gauge_name(*instance) : std::string();
  for (std::size_t i = from; i < keys.size(); ++i) feed_->key_sent(keys[i].id, gauge);
}

// The slot's gauge name first, then the name the live instance's gauge gives, then an empty
// string.
std::string PanelState::gauge_name(int instance) {
  const auto slot = std::find_if(session().slots().begin(), session().slots().end(),
                                 [&](const PanelSlot& each) { return each.number == instance; });
  if (slot != session().slots().end()) return slot->gauge_name;
  const GaugeInstance* made = session().host().instance(instance);
  return made != nullptr && made->gauge().name != nullptr ? made->gauge().name : "";
}

// Splits the text on '\n' and drops a trailing '\r', numbering the lines from 1.
ScriptOutcome PanelState::run_script(const std::string& text) {
  mirror_behind_ = true;
  ScriptOutcome outcome;
  collected_.events.clear();
  std::size_t start = 0;
  // Running while start <= size gives a text ending in a newline one last empty line: "a\nb\n"
  // runs "a", "b" and "". The first error stops the run.
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    try {
      runner_->run_line(line, number);
    } catch (const ScriptError& error) {
      outcome.error = "line " + std::to_string(number) + ": " + error.what();
    } catch (const SessionError& error) {
      outcome.error = "line " + std::to_string(number) + ": " + error.what();
    } catch (const HostError& error) {
      outcome.error = "line " + std::to_string(number) + ": " + error.what();
    }
    if (outcome.error) break;
  }
  // Clicks made by the lines that ran before an error are still published.
  for (const SessionEvent& event : collected_.events)
    if (const auto* click = std::get_if<event::Click>(&event)) send_click(*click);
  keys_seen_ = session().host().key_events().size();
  outcome.events = std::move(collected_.events);
  collected_.events.clear();
  send_faults();
  send_stray_keys();
  return outcome;
}

// Setting a variable marks the mirror behind.
void PanelState::set_variables(const std::vector<std::pair<std::uint32_t, double>>& values) {
  mirror_behind_ = true;
  // All or none: the host's room for new ids is checked first.
  const HostVariables& variables = session().host().variables();
  std::set<std::uint32_t> added;
  for (const auto& [id, value] : values)
    if (id != 0 && !variables.holds(id)) added.insert(id);
  // With 5 variables set, 2 new ids and a limit of 6, 5 + 2 > 6 gives a 400 and no value is set.
  if (variables.size() + added.size() > HostVariables::kMostVariables)
    throw net::HttpError{400, std::to_string(added.size()) + " new variables would be more than the " +
                                  std::to_string(HostVariables::kMostVariables) + " the host keeps (" +
                                  std::to_string(variables.size()) + " are set)"};
  for (const auto& [id, value] : values) session().set_variable(id, value);
}

void PanelState::set_night(bool on) {
  mirror_behind_ = true;
  session().apply(command::Night{on}, collected_);
}

// Applied in the given order, so a key listed twice ends in its last state.
void PanelState::set_failures(const std::vector<std::pair<std::int32_t, bool>>& failed) {
  mirror_behind_ = true;
  for (const auto& [key, active] : failed) {
    if (active)
      session().apply(command::Fail{key}, collected_);
    else
      session().apply(command::Repair{key}, collected_);
  }
}

std::string PanelState::mouse(int instance, int x, int y, MouseAction action) {
  mirror_behind_ = true;
  std::string answer;
  JsonText out(answer);
  // Up touches no session state: it drops the hold only when that instance holds it, and tells
  // whether it did.
  if (action == MouseAction::Up) {
    const bool held = held_ && held_->instance == instance;
    if (held) held_.reset();
    out.begin_object().key("event").string("up").key("instance").integer(instance);
    out.key("at").begin_array().integer(x).integer(y).end_array().key("held").boolean(held).end_object();
    return answer;
  }
  CollectedEvents answered;
  try {
    if (action == MouseAction::Hover)
      session().apply(command::Hover{.instance = instance, .x = x, .y = y}, answered);
    else
      session().apply(command::Press{.instance = instance, .x = x, .y = y}, answered);
  } catch (const SessionError& error) {
    throw net::HttpError{400, error.what()};
  }
  const SessionEvent& event = answered.events.back();
  write_event(out, event);
  // A press or hover that faulted drops any hold and publishes the fault at once rather than at
  // the next tick.
  if (std::holds_alternative<event::Fault>(event)) {
    held_.reset();
    send_faults();
    return answer;
  }
  // Each Down replaces the earlier hold; a new hold is made only when the pressed rectangle has
  // the repeat bit, and tick presses it again each frame until Up.
  if (action == MouseAction::Down) {
    const auto& click = std::get<event::Click>(event);
    send_click(click);
    held_.reset();
    if (click.rect) {
      const GaugeInstance* pressed = session().host().instance(instance);
      if ((pressed->gauge().mouse_rects[*click.rect].mouse_flags & kMouseRepeatBit) != 0)
        held_ = HeldButton{instance, x, y};
    }
  }
  return answer;
}

// With no instance, encodes the whole picture of the given window, or else of the first shown one.
std::string PanelState::frame_png(std::optional<std::size_t> window, std::optional<int> instance) {
  std::size_t drawn_on = window.value_or(windows_.first);
  if (!instance) {
    const PanelView& view = *screens_[drawn_on].view;
    return encode_png(paint(drawn_on), {0, 0, view.width(), view.height()});
  }
  // Looks in the given window, or in each shown one, painting each first so that its layout is
  // current.
  std::optional<GaugeView> found;
  for (std::size_t w = 0; w < screens_.size() && !found; ++w) {
    if (window && w != *window) continue;
    const PanelView& view = *screens_[w].view;
    paint(w);  // laid out afresh after a reload or a kill
    for (std::size_t i = 0; i < view.gauge_count(); ++i)
      if (view.instance(i).number() == *instance) {
        found = view.view(i);
        drawn_on = w;
      }
  }
  if (!found) {
    const std::string named = "instance " + std::to_string(*instance);
    const auto slot = std::find_if(session().slots().begin(), session().slots().end(),
                                   [&](const PanelSlot& each) { return each.number == *instance; });
    if (slot == session().slots().end()) throw net::HttpError{400, "there is no " + named + " on the panel"};
    if (slot->instance == nullptr || !slot->instance->alive())
      throw net::HttpError{400, named + " is not drawn (a placeholder)"};
    throw net::HttpError{400, named + " is not drawn on " +
                                  (window ? windows_.list[*window].name : std::string("a window shown"))};
  }
  const PanelView& view = *screens_[drawn_on].view;
  // The gauge's box clipped to the picture: x = -10 and width 50 on a 100-wide view give left 0
  // and right 40.
  const int left = std::max(0, found->x);
  const int top = std::max(0, found->y);
  const int right = std::min(view.width(), found->x + found->width);
  const int bottom = std::min(view.height(), found->y + found->height);
  if (right <= left || bottom <= top)
    throw net::HttpError{400, "instance " + std::to_string(*instance) + " lies outside the picture"};
  return encode_png(view.frame(), {left, top, right - left, bottom - top});
}

// Module stamps come from watched_; a path not watched gets an empty stamp.
void PanelState::write_state_mirror() {
  write_mirror(*mirror_, session(), [this](const std::string& path) {
    for (const WatchedModule& module : watched_)
      if (module.path == path)
        return ModuleFileStamp{static_cast<std::int64_t>(module.modified.time_since_epoch().count()),
                               module.size};
    // Empty stamp.
    return ModuleFileStamp{};
  });
}

// One entry per distinct module path, stamped with its file's time and size as they are now.
void PanelState::watch_modules() {
  for (const PanelSlot& slot : session().slots()) {
    if (slot.module_path.empty()) continue;
    if (std::any_of(watched_.begin(), watched_.end(),
                    [&](const WatchedModule& module) { return module.path == slot.module_path; }))
      continue;
    std::error_code error;
    WatchedModule module{slot.module_path, module_display_name(slot.module_path), {}, 0};
    module.modified = fs::last_write_time(module.path, error);
    module.size = fs::file_size(module.path, error);
    watched_.push_back(std::move(module));
  }
}

// A change is a time or size that differs from the stamp; a file missing or unreadable at the
// moment is skipped until a later check.
void PanelState::check_modules() {
  for (WatchedModule& module : watched_) {
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(module.path, error);
    if (error) continue;  // gone for a moment while it is rebuilt
    const std::uintmax_t size = fs::file_size(module.path, error);
    if (error || (modified == module.modified && size == module.size)) continue;
    // A file written 100 ms ago waits for a later check, once kSettleTime has passed since it was
    // written.
    if (fs::file_time_type::clock::now() - modified < kSettleTime) continue;
    module.modified = modified;
    module.size = size;
    // A reload drops any held button, repaints every window so layouts follow the new module, and
    // moves keys_seen_ past any keys the reload produced.
    held_.reset();
    const std::optional<std::string> problem = session().reload_module(module.path);
    send_faults();
    for (std::size_t window = 0; window < screens_.size(); ++window) paint(window);
    keys_seen_ = session().host().key_events().size();
    publish("reload", {{"module", module.name}, {"error", problem ? Json(*problem) : Json(nullptr)}});
  }
}

}  // namespace panel_host

namespace panel_host {

// Stops any held button, applies the control, and publishes and returns the replay's status with
// the control's error or null.
Json PanelState::control_replay(const ReplayControl& control) {
  mirror_behind_ = true;
  held_.reset();
  const std::optional<std::string> failed = playback_->control(control);
  keys_seen_ = session().host().key_events().size();
  Json status = playback_->status();
  status["error"] = failed ? Json(*failed) : Json(nullptr);
  publish("replay", status);
  return status;
}

// Without a replay this answers 404 rather than an empty status.
Json PanelState::replay_status() const {
  if (!playback_->replaying())
    throw net::HttpError{404, "there is no replay: serve was started without --replay"};
  return playback_->status();
}

}  // namespace panel_host
