/*
 * Plays a parsed timeline against a runner: before_frame advances a fractional frame_ by speed_
 * and runs the due lines through run_due, which moves the shared next_ cursor past each one. seek
 * restarts from line zero and runs one session frame per replay frame up to the target. A failing
 * line never stops the walk, and only the first error is returned.
 */
#include "script_replay.h"

#include <algorithm>
#include <cmath>

#include "common/host_error.h"

namespace panel_host::feeds {

ScriptReplay::ScriptReplay(std::istream& script, const std::string& name, double rate)
    : name_(name), timeline_(script, name, rate) {}

void ScriptReplay::set_speed(double speed) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(speed >= kSlowest && speed <= kFastest))
    throw HostError("a replay speed of 1/16 ... 16 times, not " + std::to_string(speed));
  speed_ = speed;
}

std::optional<std::string> ScriptReplay::run_due(std::uint64_t frame, ScriptRunner& runner) {
  const std::vector<ScriptTimeline::TimedLine>& lines = timeline_.lines();
  std::optional<std::string> failed;
  // Every line whose frame is at or before `frame` runs, so lines that share a frame go out
  // together.
  for (; next_ < lines.size() && lines[next_].frame <= frame; ++next_) {
    try {
      runner.run_line(lines[next_].text, lines[next_].number);
    } catch (const std::exception& error) {
      if (!failed) failed = name_ + ":" + std::to_string(lines[next_].number) + ": " + error.what();
    }
  }
  return failed;
}

std::optional<std::string> ScriptReplay::before_frame(ScriptRunner& runner) {
  if (!playing_) return std::nullopt;
  if (next_ == timeline_.lines().size() && frame_ >= static_cast<double>(timeline_.end_frame())) {
    if (!loop_) {
      playing_ = false;
      return std::nullopt;
    }
    next_ = 0;
    frame_ = 0;
  }
  // The small nudge keeps a sum of fractional speeds that lands just under a whole frame from
  // truncating to the frame before.
  const std::optional<std::string> failed = run_due(static_cast<std::uint64_t>(frame_ + 1e-9), runner);
  frame_ = std::min(frame_ + speed_, static_cast<double>(timeline_.end_frame()));
  return failed;
}

std::optional<std::string> ScriptReplay::seek(double seconds, ScriptRunner& runner, Session& session) {
  const std::uint64_t target =
      std::min(frames_due(std::max(0.0, seconds), timeline_.rate()), timeline_.end_frame());
  next_ = 0;
  std::optional<std::string> failed;
  // Lines due at `target` itself are left for the next before_frame, which starts from frame_ =
  // target.
  for (std::uint64_t frame = 0; frame < target; ++frame) {
    std::optional<std::string> line_failed = run_due(frame, runner);
    if (!failed) failed = std::move(line_failed);
    session.run_frame();
  }
  frame_ = static_cast<double>(target);
  return failed;
}

}  // namespace panel_host::feeds
