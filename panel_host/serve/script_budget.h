// How long a script from the API may hold the panel thread: its `wait`
// lines' frames, and the passes and ticks of its `frame`, `update` and `hold`
// lines, together at most ten minutes of frames per request. Counted before
// anything runs, so that a script over it is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace panel_host {

// The seconds of frames one request may run.
inline constexpr double kLongestScriptRun = 600;

// The number of the line of `text` at which the frames (and update passes
// and hold ticks) it runs at `rate` pass `most`; none when they never do.
// Counting ends at a line that is not well formed: no later line runs.
std::optional<int> line_past_frames(std::string_view text, double rate, std::uint64_t most);

// Throws net::HttpError 400 naming that line when `text` would run more than
// kLongestScriptRun seconds of frames at `rate`.
void check_script_budget(std::string_view text, double rate);

}  // namespace panel_host
