#include "script_replay.h"

#include <algorithm>
#include <cmath>

#include "common/host_error.h"
#include "common/text_lines.h"
#include "session/script_line.h"

namespace panel_host::feeds {
ScriptReplay::ScriptReplay(std::istream& script, const std::string& name, double rate)
    : name_(name), rate_(rate) {
  double clock = 0;
  std::string text;
  for (int number = 1;; ++number) {
    ScriptLine line;
    try {
      if (!read_text_line(script, text)) break;
      line = split_script_line(text);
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
    if (!line.command.empty()) lines_.push_back({frames_due(clock, rate), text, number});
  }
  end_frame_ = frames_due(clock, rate);
}

void ScriptReplay::set_speed(double speed) {
  if (!(speed >= kSlowest && speed <= kFastest))
    throw HostError("a replay speed of 1/16 ... 16 times, not " + std::to_string(speed));
  speed_ = speed;
}

std::optional<std::string> ScriptReplay::run_due(std::uint64_t frame, ScriptInterpreter& interpreter) {
  std::optional<std::string> failed;
  for (; next_ < lines_.size() && lines_[next_].frame <= frame; ++next_) {
    try {
      interpreter.run_line(lines_[next_].text, lines_[next_].number);
    } catch (const std::exception& error) {
      if (!failed) failed = name_ + ":" + std::to_string(lines_[next_].number) + ": " + error.what();
    }
  }
  return failed;
}

std::optional<std::string> ScriptReplay::before_frame(ScriptInterpreter& interpreter) {
  if (!playing_) return std::nullopt;
  if (next_ == lines_.size() && frame_ >= static_cast<double>(end_frame_)) {
    if (!loop_) {
      playing_ = false;
      return std::nullopt;
    }
    next_ = 0;
    frame_ = 0;
  }
  const std::optional<std::string> failed = run_due(static_cast<std::uint64_t>(frame_ + 1e-9), interpreter);
  frame_ = std::min(frame_ + speed_, static_cast<double>(end_frame_));
  return failed;
}

std::optional<std::string> ScriptReplay::seek(double seconds, ScriptInterpreter& interpreter,
                                              Session& session) {
  const std::uint64_t target = std::min(frames_due(std::max(0.0, seconds), rate_), end_frame_);
  next_ = 0;
  std::optional<std::string> failed;
  for (std::uint64_t frame = 0; frame < target; ++frame) {
    std::optional<std::string> line_failed = run_due(frame, interpreter);
    if (!failed) failed = std::move(line_failed);
    session.run_frame();
  }
  frame_ = static_cast<double>(target);
  return failed;
}

}  // namespace panel_host::feeds
