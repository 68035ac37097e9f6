// Everything the panel thread owns: the session, its view, the script
// interpreter of the page's script box, the held mouse button, what the event
// stream last sent, and the served modules' files. Only the panel thread
// touches it; every member function may call into the modules.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "event_stream.h"
#include "frame_damage.h"
#include "launch/session_source.h"
#include "playback.h"
#include "render/panel_view.h"
#include "request_error.h"
#include "session/script_interpreter.h"

namespace panel_host {

// Sets host variables before each frame: a flight-data feed, a replay.
using FrameSource = std::function<void(Session&)>;

struct ServeSettings {
  SourceOptions source;
  double scale = 1.0;
  std::string script;  // carried out before serving; empty: none
  // Run on the panel thread before every frame, in this order.
  std::vector<FrameSource> frame_sources;
  PlaybackSettings playback;
};

// What a script from the page did.
struct ScriptOutcome {
  Json events = Json::array();
  std::optional<std::string> error;  // "line N: ..."
};

enum class MouseAction { Down, Up, Hover };

class PanelState {
 public:
  // Opens the session and carries out the settings' script. Throws HostError.
  PanelState(const ServeSettings& settings, EventHub& events, std::ostream& warnings);
  ~PanelState();
  PanelState(const PanelState&) = delete;
  PanelState& operator=(const PanelState&) = delete;

  Session& session() { return *opened_->session; }

  // One tick of the panel clock: watched files, frame sources, a held
  // button, a frame, and what changed to the event stream.
  void tick();
  void add_frame_source(FrameSource source) { sources_.push_back(std::move(source)); }

  // The API's answers.
  Json session_json();
  Json state_json();
  ScriptOutcome run_script(const std::string& text);
  void set_variables(const std::vector<std::pair<std::uint32_t, double>>& values);
  Json mouse(int instance, int x, int y, MouseAction action);
  // The current picture, of one gauge with `instance`, as PNG.
  std::string frame_png(std::optional<int> instance);
  // The replay (404 without one): its status, and play, pause, speed, loop
  // and seek as Playback::control takes them.
  Json replay_status() const;
  Json control_replay(const Json& request);
  // A new event stream client, sent the session and the whole frame first;
  // null when there are too many.
  std::shared_ptr<EventHub::Client> subscribe();

 private:
  struct HeldButton {
    int instance;
    int x, y;
  };
  struct WatchedModule {
    std::string path;
    std::string name;
    std::filesystem::file_time_type modified;
    std::uintmax_t size;
  };

  double time() const;
  cairo_surface_t* paint();
  Json frame_message(const std::vector<DeviceRect>& regions, cairo_surface_t* frame, bool all_instances);
  std::vector<Json> instance_states();
  void send_frame();
  void send_variables(bool only_take);
  void send_session_if_changed();
  void send_mouse_events(const std::vector<Json>& events);
  void send_stray_keys();
  void watch_modules();
  void check_modules();
  Json mouse_event(int instance, const std::string& line);

  EventHub& events_;
  double scale_;
  std::unique_ptr<OpenedSession> opened_;
  std::unique_ptr<PanelView> view_;
  CollectingReporter collected_;
  std::unique_ptr<ScriptInterpreter> interpreter_;
  std::vector<FrameSource> sources_;
  std::unique_ptr<Playback> playback_;
  int frames_since_replay_status_ = 0;
  std::optional<HeldButton> held_;
  std::size_t keys_seen_ = 0;
  FrameDamage unsent_;               // painted since the clients were last sent a frame
  std::map<int, Json> sent_states_;  // instance number: elements
  std::map<std::uint32_t, double> sent_variables_;
  Json sent_session_;
  std::vector<WatchedModule> watched_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point next_file_check_;
};

}  // namespace panel_host
