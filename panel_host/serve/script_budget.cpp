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

  double operator()(const command::Wait& wait) const { return wait.seconds * rate; }
  double operator()(const command::Update& update) const { return static_cast<double>(update.passes); }
  double operator()(const command::Press& press) const { return press.ticks; }
  template <class Other>
  double operator()(const Other&) const {
    return 0;
  }
};

}  // namespace

std::uint64_t script_frames(std::string_view text, double rate) {
  double frames = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ScriptStep step;
    try {
      step = parse_script_line(line);
    } catch (const ScriptError&) {
      break;
    }
    if (const auto* command = std::get_if<Command>(&step)) frames += std::visit(FrameCost{rate}, *command);
  }
  return static_cast<std::uint64_t>(std::ceil(frames - 1e-6));
}

void check_script_budget(std::string_view text, double rate) {
  const auto most = static_cast<std::uint64_t>(std::llround(kLongestScriptRun * rate));
  const std::uint64_t frames = script_frames(text, rate);
  if (frames <= most) return;
  throw net::HttpError{400, "the script would run " + std::to_string(frames) +
                                " frames (its wait, frame, update and hold lines together); one request runs "
                                "at most " +
                                std::to_string(most) + ", ten minutes at " + feeds::script_number(rate) +
                                " frames a second: send the rest in later requests"};
}

}  // namespace panel_host
