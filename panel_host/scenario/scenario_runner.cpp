/*
 * Drives one gauge of one module from a line-based script: the constructor loads the module and
 * creates a first instance, run reads lines, and run_line dispatches each command against the
 * host, printing a JSON line for the commands that report. current_ is the instance commands act
 * on; kill leaves it dead until new or use replaces it, and reload replaces module and instance
 * together. A ScriptError from a line becomes a HostError naming that line, after the output so
 * far is flushed.
 */
#include "scenario_runner.h"

#include "core/host_error.h"
#include "core/mouse_regions.h"
#include "report/state_report.h"
#include "script_line.h"
#include "sound_ledger.h"

namespace panel_host {
namespace {

// Bounds for repeat counts and pixel coordinates, keeping them well within int before they are
// cast for press and hit_test.
constexpr std::int64_t kMaxRepeat = 1'000'000;
constexpr std::int64_t kMaxPixel = 1'000'000;

// Only events from index `first` on are listed, as [id, value] pairs; run_line passes the press
// outcome's first_key_event, so earlier events are left out.
Json key_events_json(const std::vector<KeyEvent>& events, std::size_t first) {
  Json list = Json::array();
  for (std::size_t i = first; i < events.size(); ++i) list.push_back({events[i].id, events[i].value});
  return list;
}

}  // namespace

ScenarioRunner::ScenarioRunner(Host& host, std::string module_path, std::string gauge_name, std::ostream& out)
    : host_(host), module_path_(std::move(module_path)), gauge_name_(std::move(gauge_name)), out_(out) {
  module_ = &host_.load(module_path_);
  current_ = &host_.create(*module_, module_->gauge(gauge_name_));
}

ScenarioRunner::~ScenarioRunner() {
  // module_ is null only when reload failed between unload and load, so the module is not unloaded
  // twice.
  if (module_ != nullptr) host_.unload(*module_);
}

GaugeInstance& ScenarioRunner::require_current() const {
  // A killed instance is still pointed at but refused here, so commands that need one fail with a
  // script error.
  if (current_ == nullptr || !current_->alive())
    throw ScriptError("no current instance (it was killed; 'use K' or 'new' makes one current)");
  return *current_;
}

void ScenarioRunner::print(const Json& event) { out_ << json_line(event) << '\n'; }

void ScenarioRunner::print_update(const char* event) {
  out_ << state_line(event, require_current()) << '\n';
}

void ScenarioRunner::run_line(const std::string& text) {
  const ScriptLine line = split_script_line(text);
  const std::string& command = line.command;
  const auto& args = line.arguments;
  if (command.empty()) return;
  if (command == "set") {
    expect_arguments(line, 2, 2, "set ID VALUE");
    host_.variables().set(static_cast<std::uint32_t>(parse_integer(args[0], "variable id", 0, UINT32_MAX)),
                          parse_value(args[1], "value"));
  } else if (command == "update" || command == "frame") {
    expect_arguments(line, 0, 1, command == "update" ? "update [N]" : "frame [N]");
    // update runs N update passes and frame also draws after each; both print a single "update"
    // state line after the last pass, so "frame 3" updates and draws three times and prints once.
    const std::int64_t passes = args.empty() ? 1 : parse_integer(args[0], "pass count", 1, kMaxRepeat);
    GaugeInstance& instance = require_current();
    for (std::int64_t i = 0; i < passes; ++i) {
      instance.update();
      if (command == "frame") instance.draw();
    }
    print_update("update");
  } else if (command == "state") {
    expect_arguments(line, 0, 0, "state");
    // Prints the same line as update without running a pass.
    print_update("update");
  } else if (command == "draw") {
    expect_arguments(line, 0, 0, "draw");
    require_current().draw();
  } else if (command == "click" || command == "hold") {
    const bool hold = command == "hold";
    expect_arguments(line, hold ? 3 : 2, hold ? 3 : 2, hold ? "hold X Y N" : "click X Y");
    const auto x = parse_integer(args[0], "x", -kMaxPixel, kMaxPixel);
    const auto y = parse_integer(args[1], "y", -kMaxPixel, kMaxPixel);
    // A click is a one-tick press; hold presses for N ticks.
    const auto ticks = hold ? parse_integer(args[2], "repeat ticks", 1, kMaxRepeat) : 1;
    const MouseOutcome outcome = require_current().press(static_cast<int>(x), static_cast<int>(y), static_cast<int>(ticks));
    // A hold reports as a click does.
    print({{"event", "click"},
           {"at", {x, y}},
           {"rect", outcome.rect < 0 ? Json(nullptr) : Json(outcome.rect)},
           {"cursor", outcome.cursor},
           {"key_events", key_events_json(host_.key_events(), outcome.first_key_event)},
           {"callbacks", outcome.callbacks}});
  } else if (command == "hover") {
    expect_arguments(line, 2, 2, "hover X Y");
    const auto x = parse_integer(args[0], "x", -kMaxPixel, kMaxPixel);
    const auto y = parse_integer(args[1], "y", -kMaxPixel, kMaxPixel);
    GaugeInstance& instance = require_current();
    // An instance whose size is not known is hit-tested as 0 by 0.
    const BitmapSize size = instance.size().value_or(BitmapSize{0, 0});
    const MouseHit hit =
        hit_test(instance.gauge().mouse_rects, size.width, size.height, static_cast<int>(x), static_cast<int>(y));
    print({{"event", "hover"},
           {"at", {x, y}},
           {"cursor", hit.cursor},
           {"tooltip_id", hit.tooltip_id},
           {"tooltip_text", hit.tooltip_text ? Json(hit.tooltip_text) : Json(nullptr)}});
  } else if (command == "service") {
    expect_arguments(line, 1, 1, "service ID");
    const auto id = static_cast<std::uint32_t>(parse_integer(args[0], "service id", 0, UINT32_MAX));
    GaugeInstance& instance = require_current();
    // Only version 800 headers take service calls; checking first turns a version 700 gauge into a
    // script error naming its version.
    if (instance.gauge().version != gauge_kit::kHeaderVersion800)
      throw ScriptError("service needs a version 800 gauge; \"" + gauge_name_ + "\" has version " +
                        std::to_string(instance.gauge().version));
    instance.service(id);
    print({{"event", "service"}, {"id", id}});
  } else if (command == "new") {
    expect_arguments(line, 0, 0, "new");
    // Older instances stay alive; use K switches back to any of them.
    current_ = &host_.create(*module_, module_->gauge(gauge_name_));
    print({{"event", "instance"}, {"instance", current_->number()}});
  } else if (command == "use") {
    expect_arguments(line, 1, 1, "use K");
    const auto number = static_cast<int>(parse_integer(args[0], "instance", 1, INT32_MAX));
    GaugeInstance* instance = host_.instance(number);
    if (instance == nullptr) throw ScriptError("there is no instance " + args[0]);
    if (!instance->alive()) throw ScriptError("instance " + args[0] + " was killed");
    current_ = instance;
  } else if (command == "kill") {
    expect_arguments(line, 0, 0, "kill");
    require_current().kill();
  } else if (command == "reload") {
    expect_arguments(line, 0, 0, "reload");
    // Unload comes first and both pointers are cleared before loading, so a failed load leaves
    // nothing pointing into the unloaded module; numbering restarts so the new instance is
    // numbered afresh.
    host_.unload(*module_);
    module_ = nullptr;
    current_ = nullptr;
    host_.restart_numbering();
    module_ = &host_.load(module_path_);
    current_ = &host_.create(*module_, module_->gauge(gauge_name_));
  } else if (command == "sound") {
    expect_arguments(line, 0, 0, "sound");
    const gauge_sound::Ledger& ledger = sound_ledger();
    print({{"event", "sound"},
           {"resident", ledger.loads > ledger.unloads},
           {"loads", ledger.loads},
           {"unloads", ledger.unloads},
           {"terminate_calls", ledger.terminate_calls}});
  } else if (command == "fail" || command == "repair") {
    expect_arguments(line, 1, 1, command == "fail" ? "fail KEY" : "repair KEY");
    const auto key = static_cast<std::int32_t>(parse_integer(args[0], "failure key", 1, INT32_MAX));
    if (command == "fail")
      host_.failed_keys().insert(key);
    else
      host_.failed_keys().erase(key);
  } else if (command == "night") {
    expect_arguments(line, 1, 1, "night on|off");
    if (args[0] != "on" && args[0] != "off") throw ScriptError("expected 'night on' or 'night off'");
    host_.night = args[0] == "on";
  } else {
    throw ScriptError("unknown command '" + command + "'");
  }
}

void ScenarioRunner::run(std::istream& in) {
  std::string text;
  // Every line is counted, blank ones too, so error messages match the script's own line numbers.
  for (int number = 1; std::getline(in, text); ++number) {
    try {
      run_line(text);
    } catch (const ScriptError& error) {
      // Flushing before rethrowing keeps earlier lines' output ahead of the error; exceptions
      // other than ScriptError pass through unwrapped.
      out_.flush();
      throw HostError("line " + std::to_string(number) + ": " + error.what());
    }
  }
  out_.flush();
}

}  // namespace panel_host
