// What `serve --record` and `serve --replay` add to the panel: a recorder
// that writes every change of the host variables, and a replay of a script
// with play, pause, speed, loop and seeking. Lives on the panel thread.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "common/json_text.h"
#include "feeds/script_replay.h"
#include "feeds/session_recorder.h"
#include "script/script_runner.h"

namespace panel_host {

// The replay's controls, any of them.
struct ReplayControl {
  std::optional<bool> play;
  std::optional<double> speed;  // kSlowest ... kFastest
  std::optional<bool> loop;
  std::optional<double> seek;  // seconds, 0 ... the longest wait
};

struct PlaybackSettings {
  std::string record;  // --record FILE; empty: none
  bool carry_on_record = false;  // append: a new worker of the same serve
  std::string replay;  // --replay SCRIPT; empty: none
  double speed = 1;
  bool loop = false;
};

class Playback {
 public:
  // Opens the recording and reads the replay's script; the session as it is
  // now is where a seek starts from. Throws HostError.
  Playback(const PlaybackSettings& settings, Session& session);

  bool replaying() const { return replay_ != nullptr; }
  // Before each frame: the replay's due lines, then the recording of what
  // changed. Returns the error of a replay line that failed.
  std::optional<std::string> before_frame();
  // {"playing", "speed", "loop", "position", "duration", "script"}; null
  // without a replay.
  Json status() const;
  // Applies the controls given; throws net::HttpError 404 without a replay.
  // Returns the error of a replay line that failed while seeking.
  std::optional<std::string> control(const ReplayControl& control);

 private:
  void restore_start();

  Session& session_;
  std::string script_name_;
  std::unique_ptr<feeds::ScriptReplay> replay_;
  std::unique_ptr<feeds::SessionRecorder> recorder_;
  NoEvents no_events_;
  ScriptRunner runner_;
  // Where the replay began: seeking starts again from here.
  HostVariables start_variables_;
  std::set<std::int32_t> start_failures_;
  bool start_night_ = false;
};

}  // namespace panel_host
