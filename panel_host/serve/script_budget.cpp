/*
 * Before a script runs, counts how many frames its lines would take at a given frame rate, and
 * refuses it with HTTP 400 when they pass ten minutes' worth. line_past_frames parses each line
 * with the script parser and sums the cost FrameCost gives its command. check_script_budget turns
 * the limit into a frame count and words the error.
 */
#include "script_budget.h"

#include <cmath>
#include <string>
#include <variant>

#include "feeds/script_number.h"
#include "net/http_message.h"
#include "script/script_parser.h"

namespace panel_host {
namespace {

// What one command costs, in frames.
struct FrameCost {
  double rate;

  // Waits are seconds turned into frames at the rate. Updates and presses already count in passes
  // or ticks, and any other command costs nothing.
  double operator()(const command::Wait& wait) const { return wait.seconds * rate; }
  double operator()(const command::Update& update) const { return static_cast<double>(update.passes); }
  double operator()(const command::Press& press) const { return press.ticks; }
  template <class Other>
  double operator()(const Other&) const {
    return 0;
  }
};

}  // namespace

std::optional<int> line_past_frames(std::string_view text, double rate, std::uint64_t most) {
  double frames = 0;
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Lines end at '\n', and a trailing '\r' is dropped so CRLF text parses alike. A text ending
    // in '\n' leaves no empty last line to count.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ScriptStep step;
    try {
      step = parse_script_line(line);
    } catch (const ScriptError&) {
      return std::nullopt;
    }
    if (const auto* command = std::get_if<Command>(&step)) frames += std::visit(FrameCost{rate}, *command);
    // A hair of rounding below a whole frame is not one more.
    if (frames - 1e-6 > static_cast<double>(most)) return number;
  }
  return std::nullopt;
}

void check_script_budget(std::string_view text, double rate) {
  // Example: at 30 frames a second, most is llround(600 × 30) = 18000. A 600-second wait reaches
  // exactly 18000 and passes, and a following 0.1-second wait adds 3 frames, so that line's number
  // is reported.
  const auto most = static_cast<std::uint64_t>(std::llround(kLongestScriptRun * rate));
  if (const std::optional<int> line = line_past_frames(text, rate, most))
    throw net::HttpError{
        400, "line " + std::to_string(*line) + ": the script's wait, frame, update and hold lines pass " +
                 std::to_string(most) + " frames here; one request runs at most ten minutes of frames (" +
                 std::to_string(most) + " at " + feeds::script_number(rate) +
                 " frames a second): send the rest in later requests"};
}

}  // namespace panel_host
