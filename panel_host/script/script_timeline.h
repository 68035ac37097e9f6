// A script's lines on its clock: each `wait` line moves the time on, and
// every other line falls due at the frame that time reaches. A replay plays
// a script by it; `render --animate` knows from it how long a script runs.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace panel_host {

class ScriptTimeline {
 public:
  struct TimedLine {
    std::uint64_t frame;  // carried out before this frame runs
    std::string text;
    int number;
  };

  // Reads the script at `rate` frames a second; throws HostError
  // "NAME:LINE: ..." for a `wait` that is not a number of seconds.
  ScriptTimeline(std::istream& script, const std::string& name, double rate);

  const std::vector<TimedLine>& lines() const { return lines_; }
  double rate() const { return rate_; }
  // The frame the last `wait` reaches.
  std::uint64_t end_frame() const { return end_frame_; }
  double duration() const { return static_cast<double>(end_frame_) / rate_; }

 private:
  double rate_;
  std::vector<TimedLine> lines_;
  std::uint64_t end_frame_ = 0;
};

}  // namespace panel_host
