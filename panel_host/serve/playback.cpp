#include "playback.h"

#include <fstream>

#include "launch/session_source.h"
#include "request_error.h"

namespace panel_host {

Playback::Playback(const PlaybackSettings& settings, Session& session)
    : session_(session), interpreter_(session, silent_) {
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
    recorder_ = std::make_unique<feeds::SessionRecorder>(settings.record, session.rate());
}

std::optional<std::string> Playback::before_frame() {
  std::optional<std::string> failed;
  if (replay_) failed = replay_->before_frame(interpreter_);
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
  session_.host().variables() = start_variables_;
  session_.host().failed_keys() = start_failures_;
  session_.set_night(start_night_);
}

std::optional<std::string> Playback::control(const Json& request) {
  if (!replay_) throw RequestError{404, "there is no replay: serve was started without --replay"};
  if (!request.is_object()) throw RequestError{400, "expected a JSON object"};
  for (const auto& [key, value] : request.items())
    if (key != "play" && key != "speed" && key != "loop" && key != "seek")
      throw RequestError{400, "\"" + key + "\": not a replay control (play, speed, loop, seek)"};
  const auto flag = [&](const char* key) -> std::optional<bool> {
    if (!request.contains(key)) return std::nullopt;
    if (!request[key].is_boolean())
      throw RequestError{400, std::string("\"") + key + "\" must be true or false"};
    return request[key].get<bool>();
  };
  const auto number = [&](const char* key, double min, double max) -> std::optional<double> {
    if (!request.contains(key)) return std::nullopt;
    const Json& value = request[key];
    if (!value.is_number() || !(value.get<double>() >= min && value.get<double>() <= max))
      throw RequestError{400, std::string("\"") + key + "\" must be a number " + json_number(min).dump() +
                                  " ... " + json_number(max).dump()};
    return value.get<double>();
  };
  const std::optional<bool> play = flag("play");
  const std::optional<bool> loop = flag("loop");
  const std::optional<double> speed =
      number("speed", feeds::ScriptReplay::kSlowest, feeds::ScriptReplay::kFastest);
  const std::optional<double> seek = number("seek", 0, kLongestWait);
  if (speed) replay_->set_speed(*speed);
  if (loop) replay_->set_loop(*loop);
  std::optional<std::string> failed;
  if (seek) {
    restore_start();
    failed = replay_->seek(*seek, interpreter_, session_);
  }
  if (play) *play ? replay_->play() : replay_->pause();
  return failed;
}

}  // namespace panel_host
