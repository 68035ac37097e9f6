/*
 * Turns one script line into a step. The line is split by split_script_line and dispatched on its
 * command word. Each branch checks its argument count with expect_arguments and parses numbers
 * within fixed bounds. The result is a monostate for a blank or comment line, a session Command,
 * or an ExpectLine that is left whole for the runner to check. Malformed lines throw ScriptError
 * without a line number; the runner adds it.
 */
#include "script_parser.h"

#include <cstdint>

namespace panel_host {
namespace {

// Bounds pass counts and hold ticks; at 1,000,000 a count still fits the int that Press and the
// later casts use.
constexpr std::int64_t kMaxRepeat = 1'000'000;
// Keeps parsed coordinates inside int range, so the static_cast to int below cannot overflow.
constexpr std::int64_t kMaxPixel = 1'000'000;

Command mouse_command(const ScriptLine& line) {
  const std::string& command = line.command;
  const auto& args = line.arguments;
  const bool hold = command == "hold";
  // A hold takes exactly three arguments, a click or a hover exactly two; the usage text shown in
  // the error is chosen the same way.
  expect_arguments(line, hold ? 3 : 2, hold ? 3 : 2,
                   hold                 ? "hold X Y N"
                   : command == "click" ? "click X Y"
                                        : "hover X Y");
  const auto x = static_cast<int>(parse_integer(args[0], "x", -kMaxPixel, kMaxPixel));
  const auto y = static_cast<int>(parse_integer(args[1], "y", -kMaxPixel, kMaxPixel));
  if (command == "hover") return command::Hover{.x = x, .y = y};
  // A click becomes a one-tick press, so "click 10 20" and "hold 10 20 1" give the same Press;
  // "hold 10 20 5" gives ticks 5.
  const auto ticks = hold ? parse_integer(args[2], "repeat ticks", 1, kMaxRepeat) : 1;
  // A hold reports as a click does.
  return command::Press{.x = x, .y = y, .ticks = static_cast<int>(ticks)};
}

}  // namespace

// This text is kept apart from the branches of parse_script_line, so each command added there
// needs its own line here.
const char* const kScriptCommandHelp =
    "Script commands (one per line, # starts a comment):\n"
    "  set ID VALUE           set host variable ID (decimal or 0x hex) to VALUE (decimal, nan, inf, -inf)\n"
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

// An empty command word, from a blank line or a comment, yields monostate before any argument is
// looked at.
ScriptStep parse_script_line(std::string_view text) {
  ScriptLine line = split_script_line(text);
  const std::string& command = line.command;
  const auto& args = line.arguments;
  if (command.empty()) return std::monostate{};
  if (command == "set") {
    expect_arguments(line, 2, 2, "set ID VALUE");
    // Ids are taken as decimal or 0x hex in 0 ... UINT32_MAX, so the cast is lossless. The value
    // goes through parse_value, which also accepts nan, inf and -inf.
    const auto id = static_cast<std::uint32_t>(parse_integer(args[0], "variable id", 0, UINT32_MAX));
    return command::SetVariable{id, parse_value(args[1], "value")};
  }
  if (command == "update" || command == "frame") {
    expect_arguments(line, 0, 1, command == "update" ? "update [N]" : "frame [N]");
    // With no N there is one pass. The second member is true only for "frame", so "frame 3" is
    // Update{3, true}.
    const std::int64_t passes = args.empty() ? 1 : parse_integer(args[0], "pass count", 1, kMaxRepeat);
    return command::Update{passes, command == "frame"};
  }
  if (command == "state") {
    expect_arguments(line, 0, 1, "state [all]");
    // The one allowed argument is "all", and its presence alone sets the report-every-instance
    // flag.
    if (!args.empty() && args[0] != "all") throw ScriptError("expected 'state' or 'state all'");
    return command::ReportState{!args.empty()};
  }
  if (command == "draw") {
    expect_arguments(line, 0, 0, "draw");
    return command::Draw{};
  }
  if (command == "wait") {
    expect_arguments(line, 1, 1, "wait SECONDS");
    // parse_seconds rejects negatives and anything above kLongestWait; since it takes "nan" as a
    // value first, that is rejected by its range check.
    return command::Wait{parse_seconds(args[0], "seconds", kLongestWait)};
  }
  if (command == "click" || command == "hold" || command == "hover") return mouse_command(line);
  if (command == "service") {
    expect_arguments(line, 1, 1, "service ID");
    return command::Service{static_cast<std::uint32_t>(parse_integer(args[0], "service id", 0, UINT32_MAX))};
  }
  if (command == "new") {
    expect_arguments(line, 0, 0, "new");
    return command::NewInstance{};
  }
  if (command == "use") {
    expect_arguments(line, 1, 1, "use K");
    // Instance numbers start at 1, so "use 0" is rejected here.
    return command::Use{static_cast<int>(parse_integer(args[0], "instance", 1, INT32_MAX))};
  }
  if (command == "kill") {
    expect_arguments(line, 0, 0, "kill");
    return command::Kill{};
  }
  if (command == "reload") {
    expect_arguments(line, 0, 0, "reload");
    return command::Reload{};
  }
  if (command == "sound") {
    expect_arguments(line, 0, 0, "sound");
    return command::ReportSound{};
  }
  if (command == "fail" || command == "repair") {
    expect_arguments(line, 1, 1, command == "fail" ? "fail KEY" : "repair KEY");
    // Failure keys must be positive; 0 and negatives throw before any Fail or Repair is built.
    const auto key = static_cast<std::int32_t>(parse_integer(args[0], "failure key", 1, INT32_MAX));
    if (command == "fail") return command::Fail{key};
    return command::Repair{key};
  }
  if (command == "night") {
    expect_arguments(line, 1, 1, "night on|off");
    // Only the exact words "on" and "off" are accepted.
    if (args[0] != "on" && args[0] != "off") throw ScriptError("expected 'night on' or 'night off'");
    return command::Night{args[0] == "on"};
  }
  // The arguments of an expect line are not checked here; the whole split line is moved into the
  // step, and check_expectation validates it later.
  if (command == "expect") return ExpectLine{std::move(line)};
  // Any other command word throws.
  throw ScriptError("unknown command '" + command + "'");
}

}  // namespace panel_host
