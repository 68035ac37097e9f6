/*
 * Wraps an optional replay and an optional recorder around the session. The constructor reads the
 * replay's script and snapshots the host variables, failed keys and night setting. `before_frame`
 * runs the replay's due lines and then records the variables. `control` applies speed, loop, seek
 * and play in that order, and a seek rebuilds the session from the snapshot before replaying up to
 * the target.
 */
#include "playback.h"

#include <fstream>

#include "launch/session_source.h"
#include "net/http_message.h"

namespace panel_host {

Playback::Playback(const PlaybackSettings& settings, Session& session)
    : session_(session), runner_(session, no_events_) {
  if (!settings.replay.empty()) {
    check_input_file(settings.replay);
    std::ifstream script(settings.replay);
    script_name_ = settings.replay;
    replay_ = std::make_unique<feeds::ScriptReplay>(script, settings.replay, session.rate());
    replay_->set_speed(settings.speed);
    replay_->set_loop(settings.loop);
    start_variables_ = session.host().variables();
    start_failures_ = session.host().failed_keys();
    start_night_ = session.night();
  }
  if (!settings.record.empty())
    recorder_ = std::make_unique<feeds::SessionRecorder>(settings.record, session.rate(), settings.carry_on_record);
}

std::optional<std::string> Playback::before_frame() {
  std::optional<std::string> failed;
  // The replay runs before the recorder, so the recording holds the values the replay set this
  // frame.
  if (replay_) failed = replay_->before_frame(runner_);
  if (recorder_) recorder_->before_frame(session_.host().variables());
  return failed;
}

Json Playback::status() const {
  if (!replay_) return nullptr;
  return {{"script", script_name_},
          {"playing", replay_->playing()},
          {"speed", json_number(replay_->speed())},
          {"loop", replay_->loops()},
          {"position", json_number(replay_->position())},
          {"duration", json_number(replay_->duration())}};
}

void Playback::restore_start() {
  // Fresh modules, so that the gauges' own memories start again too.
  session_.reload();
  session_.host().variables().replace_with(start_variables_);
  session_.host().failed_keys() = start_failures_;
  session_.set_night(start_night_);
}

std::optional<std::string> Playback::control(const ReplayControl& control) {
  // Checked before any control is applied, so a request made without a replay changes nothing.
  if (!replay_) throw net::HttpError{404, "there is no replay: serve was started without --replay"};
  if (control.speed) replay_->set_speed(*control.speed);
  if (control.loop) replay_->set_loop(*control.loop);
  std::optional<std::string> failed;
  if (control.seek) {
    // The seek replays from the start, so the session must first be put back to how it was at
    // construction; otherwise the state from the current position would carry into the target.
    restore_start();
    failed = replay_->seek(*control.seek, runner_, session_);
  }
  // Play or pause is applied last, so a request that seeks and plays resumes from the new
  // position.
  if (control.play) *control.play ? replay_->play() : replay_->pause();
  return failed;
}

}  // namespace panel_host
