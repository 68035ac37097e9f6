/*
 * Runs text scripts against a Session, one command per line, and sends what each command shows to
 * a Reporter as JSON events. run reads the lines and numbers them from 1. run_line splits each
 * line and dispatches on its command word, checking argument counts and ranges before it touches
 * the session. mouse keeps the last hover and the key events of the last click or hold in mouse_
 * for later expect lines, while passed_ and failed_ count expectation outcomes for expect_summary.
 * A line's error becomes a HostError naming the script and line, raised after the reporter is
 * flushed so that earlier events still go out.
 */
#include "script_interpreter.h"

#include <map>

#include "common/host_error.h"
#include "common/text_lines.h"
#include "sound_ledger.h"

namespace panel_host {
namespace {

// Upper bounds for repeat counts and for the size of pixel coordinates, enforced through
// parse_integer.
constexpr std::int64_t kMaxRepeat = 1'000'000;
constexpr std::int64_t kMaxPixel = 1'000'000;

// Lists only the key events from index `first` onward, each as [id, value], so events sent before
// the press are left out.
Json key_events_json(const std::vector<KeyEvent>& events, std::size_t first) {
  Json list = Json::array();
  for (std::size_t i = first; i < events.size(); ++i) list.push_back({events[i].id, events[i].value});
  return list;
}

}  // namespace

const char* const kScriptCommandHelp =
    "Script commands (one per line, # starts a comment):\n"
    "  set ID VALUE           set host variable ID (VALUE: decimal, 0x hex, nan, inf, -inf)\n"
    "  update [N]             N update passes, then print the current gauge's state\n"
    "  frame [N]              N update passes each followed by a draw, then print the state\n"
    "  draw                   one draw step\n"
    "  state [all]            print the current instance's state (all: every instance)\n"
    "  wait SECONDS           advance the clock, running frames at the session's rate\n"
    "  click X Y              press the mouse at gauge pixel (X, Y)\n"
    "  hold X Y N             hold it for N ticks (repeating regions act each tick)\n"
    "  hover X Y              the cursor and tooltip at (X, Y)\n"
    "  service ID             call a version 800 gauge's service callback\n"
    "  new | use K | kill     make, choose or kill an instance\n"
    "  reload                 unload every module and load it afresh\n"
    "  sound                  what the GaugeSound library has seen\n"
    "  fail KEY | repair KEY  activate or clear a failure key\n"
    "  night on|off           night lighting\n"
    "  expect I FIELD VALUE [TOLERANCE]\n"
    "                         check element I's value, x, y, angle_value, angle, offset_x,\n"
    "                         offset_y, text, picture, image_flags or hidden\n"
    "  expect keys ID:VALUE ... | none   the key events of the last click or hold\n"
    "  expect cursor C | expect tooltip \"TEXT\"   what the last hover found\n";

// A live instance reports its elements and a placeholder reports an empty list; with neither,
// require_current raises the error.
void ScriptInterpreter::report_current() {
  if (GaugeInstance* instance = session_.current()) {
    reporter_.instance_state(instance, instance->number());
    return;
  }
  // A placeholder has no elements; anything else is an error.
  if (!session_.current_is_placeholder()) session_.require_current();
  reporter_.instance_state(nullptr, session_.current_number());
}

// The map orders the report by instance number and merges live instances with empty slots. emplace
// does not overwrite, so a live instance wins over a slot with the same number.
void ScriptInterpreter::report_all() {
  std::map<int, const GaugeInstance*> numbered;
  for (const GaugeInstance* instance : session_.live_instances()) numbered[instance->number()] = instance;
  for (const PanelSlot& slot : session_.slots())
    if (slot.instance == nullptr) numbered.emplace(slot.number, nullptr);
  for (const auto& [number, instance] : numbered) reporter_.instance_state(instance, number);
}

void ScriptInterpreter::mouse(const ScriptLine& line) {
  const std::string& command = line.command;
  const auto& args = line.arguments;
  const bool hold = command == "hold";
  // click and hover take exactly two arguments, and hold takes exactly three.
  expect_arguments(line, hold ? 3 : 2, hold ? 3 : 2,
                   hold                 ? "hold X Y N"
                   : command == "click" ? "click X Y"
                                        : "hover X Y");
  const auto x = parse_integer(args[0], "x", -kMaxPixel, kMaxPixel);
  const auto y = parse_integer(args[1], "y", -kMaxPixel, kMaxPixel);
  // A click counts as a single tick.
  const auto ticks = hold ? parse_integer(args[2], "repeat ticks", 1, kMaxRepeat) : 1;
  GaugeInstance& instance = session_.require_current();
  Json event = {{"event", command == "hover" ? "hover" : "click"}};
  // The instance is named only on a panel, which matches the optional instance of a click event.
  if (session_.is_panel()) event["instance"] = instance.number();
  event["at"] = {x, y};
  if (command == "hover") {
    // An instance whose size is not known is hit-tested as 0 by 0.
    const BitmapSize size = instance.size().value_or(BitmapSize{0, 0});
    const MouseHit hit = hit_test(instance.gauge().mouse_rects, size.width, size.height, static_cast<int>(x),
                                  static_cast<int>(y));
    mouse_.hover = hit;
    event["cursor"] = hit.cursor;
    event["tooltip_id"] = hit.tooltip_id;
    event["tooltip_text"] = hit.tooltip_text ? Json(hit.tooltip_text) : Json(nullptr);
  } else {
    const MouseOutcome outcome =
        instance.press(static_cast<int>(x), static_cast<int>(y), static_cast<int>(ticks));
    const auto& keys = session_.host().key_events();
    // Stores only the key events this press raised, from outcome.first_key_event to the end, for a
    // later "expect keys" line. For example, with 5 earlier events and first_key_event 5, a press
    // that sends two keeps just those two.
    mouse_.click_keys.emplace(keys.begin() + static_cast<std::ptrdiff_t>(outcome.first_key_event),
                              keys.end());
    // A hold reports as a click does.
    event["rect"] = outcome.rect < 0 ? Json(nullptr) : Json(outcome.rect);
    event["cursor"] = outcome.cursor;
    event["key_events"] = key_events_json(keys, outcome.first_key_event);
    event["callbacks"] = outcome.callbacks;
  }
  reporter_.event(event);
}

void ScriptInterpreter::run_line(std::string_view text, int number) {
  const ScriptLine line = split_script_line(text);
  const std::string& command = line.command;
  const auto& args = line.arguments;
  // A line whose command word is empty does nothing.
  if (command.empty()) return;
  if (command == "set") {
    expect_arguments(line, 2, 2, "set ID VALUE");
    // The id is range-checked as 0..UINT32_MAX before the cast, so the cast cannot wrap.
    session_.set_variable(static_cast<std::uint32_t>(parse_integer(args[0], "variable id", 0, UINT32_MAX)),
                          parse_value(args[1], "value"));
  } else if (command == "update" || command == "frame") {
    expect_arguments(line, 0, 1, command == "update" ? "update [N]" : "frame [N]");
    const std::int64_t passes = args.empty() ? 1 : parse_integer(args[0], "pass count", 1, kMaxRepeat);
    // A line that cannot print its state fails before any pass.
    if (session_.current() == nullptr && !session_.current_is_placeholder()) session_.require_current();
    // With "frame", each pass is followed by a draw; with "update", none are.
    session_.update(passes, command == "frame");
    report_current();
  } else if (command == "state") {
    expect_arguments(line, 0, 1, "state [all]");
    if (args.empty()) {
      report_current();
    } else {
      if (args[0] != "all") throw ScriptError("expected 'state' or 'state all'");
      report_all();
    }
  } else if (command == "draw") {
    expect_arguments(line, 0, 0, "draw");
    session_.draw();
  } else if (command == "wait") {
    expect_arguments(line, 1, 1, "wait SECONDS");
    session_.wait(parse_seconds(args[0], "seconds", kLongestWait));
  } else if (command == "click" || command == "hold" || command == "hover") {
    mouse(line);
  } else if (command == "service") {
    expect_arguments(line, 1, 1, "service ID");
    const auto id = static_cast<std::uint32_t>(parse_integer(args[0], "service id", 0, UINT32_MAX));
    GaugeInstance& instance = session_.require_current();
    // Only version 800 gauges have a service callback; any other version fails with the gauge's
    // name and version.
    if (instance.gauge().version != gauge_kit::kHeaderVersion800)
      throw ScriptError(std::string("service needs a version 800 gauge; \"") + instance.gauge().name +
                        "\" has version " + std::to_string(instance.gauge().version));
    instance.service(id);
    reporter_.event({{"event", "service"}, {"id", id}});
  } else if (command == "new") {
    expect_arguments(line, 0, 0, "new");
    reporter_.event({{"event", "instance"}, {"instance", session_.add_instance().number()}});
  } else if (command == "use") {
    expect_arguments(line, 1, 1, "use K");
    // Instance numbers start at 1.
    session_.use(static_cast<int>(parse_integer(args[0], "instance", 1, INT32_MAX)), args[0]);
  } else if (command == "kill") {
    expect_arguments(line, 0, 0, "kill");
    session_.kill_current();
  } else if (command == "reload") {
    expect_arguments(line, 0, 0, "reload");
    // reload's HostError is rethrown as a ScriptError so that run prefixes it with the script name
    // and line number.
    try {
      session_.reload();
    } catch (const HostError& error) {
      throw ScriptError(error.what());
    }
  } else if (command == "sound") {
    expect_arguments(line, 0, 0, "sound");
    reporter_.event(sound_event());
  } else if (command == "fail" || command == "repair") {
    expect_arguments(line, 1, 1, command == "fail" ? "fail KEY" : "repair KEY");
    // Failure keys start at 1.
    const auto key = static_cast<std::int32_t>(parse_integer(args[0], "failure key", 1, INT32_MAX));
    if (command == "fail")
      session_.fail(key);
    else
      session_.repair(key);
  } else if (command == "night") {
    expect_arguments(line, 1, 1, "night on|off");
    if (args[0] != "on" && args[0] != "off") throw ScriptError("expected 'night on' or 'night off'");
    session_.set_night(args[0] == "on");
  } else if (command == "expect") {
    const ExpectOutcome outcome = check_expectation(line, session_.current(), mouse_);
    // Increments whichever counter matches the outcome.
    ++(outcome.passed ? passed_ : failed_);
    reporter_.event({{"event", "expect"},
                     {"line", number},
                     {"passed", outcome.passed},
                     {"expected", outcome.expected},
                     {"actual", outcome.actual}});
  } else {
    throw ScriptError("unknown command '" + command + "'");
  }
}

void ScriptInterpreter::run(std::istream& in, const std::string& name) {
  std::string text;
  // number advances on every line read, blank ones included, so errors name the line as it stands
  // in the file.
  for (int number = 1;; ++number) {
    try {
      // Reading is inside the try, so a LineTooLong from read_text_line also gets the name and
      // line prefix.
      if (!read_text_line(in, text)) break;
      run_line(text, number);
    } catch (const ScriptError& error) {
      reporter_.flush();
      throw HostError(name + ":" + std::to_string(number) + ": " + error.what());
    } catch (const LineTooLong& error) {
      reporter_.flush();
      throw HostError(name + ":" + std::to_string(number) + ": " + error.what());
    }
  }
  // The reporter is also flushed when the script ends normally.
  reporter_.flush();
}

std::string ScriptInterpreter::expect_summary() const {
  return std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed";
}

}  // namespace panel_host
