// How long a script from the API may hold the panel thread: its `wait`
// lines' frames, and the passes and ticks of its `frame`, `update` and `hold`
// lines, together at most ten minutes of frames per request. Counted before
// anything runs, so that a script over it is refused whole.
#pragma once

#include <cstdint>
#include <string_view>

namespace panel_host {

// The seconds of frames one request may run.
inline constexpr double kLongestScriptRun = 600;

// The frames (and update passes and hold ticks) `text` would run at `rate`,
// counted up to its first line that is not well formed (no later line runs).
std::uint64_t script_frames(std::string_view text, double rate);

// Throws net::HttpError 400 when `text` would run more than
// kLongestScriptRun seconds of frames at `rate`.
void check_script_budget(std::string_view text, double rate);

}  // namespace panel_host
