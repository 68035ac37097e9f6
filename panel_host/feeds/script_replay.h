// A script played against a live session in real time: its `wait` lines
// become times on a timeline, and the other lines are carried out when the
// replay reaches their time, one replay frame per panel frame at speed 1.
// Seeking runs the script from its start up to the time asked for, at full
// speed, so that where it lands is where playing would have got to.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "script/script_runner.h"
#include "script/script_timeline.h"

namespace panel_host::feeds {

class ScriptReplay {
 public:
  // The speeds a replay plays at, in times real time.
  static constexpr double kSlowest = 1.0 / 16;
  static constexpr double kFastest = 16;

  // Reads the script; throws HostError "NAME:LINE: ..." for a `wait` that
  // is not a number of seconds.
  ScriptReplay(std::istream& script, const std::string& name, double rate);

  double duration() const { return timeline_.duration(); }
  double position() const { return frame_ / timeline_.rate(); }
  bool playing() const { return playing_; }
  double speed() const { return speed_; }
  bool loops() const { return loop_; }
  void play() { playing_ = true; }
  void pause() { playing_ = false; }
  // kSlowest ... kFastest; throws HostError otherwise.
  void set_speed(double speed);
  void set_loop(bool loop) { loop_ = loop; }

  // Before each panel frame: carries out the lines that are due and moves
  // on by `speed` frames while playing. At the end it pauses, or starts
  // again from the top when it loops. A line that fails is skipped; its
  // error, "NAME:LINE: ...", is returned.
  std::optional<std::string> before_frame(ScriptRunner& runner);
  // Carries out the script from its start, running the session's frames
  // between its lines, until `seconds` (clamped to 0 ... duration). The
  // caller has put the session back where the replay began.
  std::optional<std::string> seek(double seconds, ScriptRunner& runner, Session& session);

 private:
  std::optional<std::string> run_due(std::uint64_t frame, ScriptRunner& runner);

  std::string name_;
  ScriptTimeline timeline_;
  std::size_t next_ = 0;  // the first line not carried out
  double frame_ = 0;      // replay frames played
  double speed_ = 1;
  bool playing_ = true;
  bool loop_ = false;
};

}  // namespace panel_host::feeds
