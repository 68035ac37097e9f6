/*
 * Reads a whole script once and gives each line a frame. It keeps a running clock in seconds that
 * only wait lines move; wait lines themselves are consumed, not stored. Every other non-blank line
 * is kept with its text, its number and the frame due at the clock reached so far. Only the
 * arguments of wait lines are checked here.
 */
#include "script_timeline.h"

#include "common/host_error.h"
#include "common/text_lines.h"
#include "script_parser.h"
#include "session/session.h"

namespace panel_host {

ScriptTimeline::ScriptTimeline(std::istream& script, const std::string& name, double rate) : rate_(rate) {
  double clock = 0;
  std::string text;
  for (int number = 1;; ++number) {
    ScriptLine line;
    try {
      if (!read_text_line(script, text)) break;
      line = split_script_line(text);
      // "wait 1", then "wait 0.5", then "draw" puts draw at the frame for 1.5 seconds.
      if (line.command == "wait") {
        expect_arguments(line, 1, 1, "wait SECONDS");
        clock += parse_seconds(line.arguments[0], "seconds", kLongestWait);
        continue;
      }
    } catch (const ScriptError& error) {
      throw HostError(name + ":" + std::to_string(number) + ": " + error.what());
    } catch (const LineTooLong& error) {
      throw HostError(name + ":" + std::to_string(number) + ": " + error.what());
    }
    // Blank and comment lines are dropped; the lines that are kept are not parsed beyond splitting
    // them.
    if (!line.command.empty()) lines_.push_back({frames_due(clock, rate), text, number});
  }
  end_frame_ = frames_due(clock, rate);
}

}  // namespace panel_host
