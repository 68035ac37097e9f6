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
#include <set>
#include <string>
#include <vector>

#include "event_stream.h"
#include "frame_damage.h"
#include "launch/session_source.h"
#include "playback.h"
#include "render/panel_view.h"
#include "request_error.h"
#include "script/script_runner.h"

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
  std::vector<SessionEvent> events;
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
  // {"frame", "time", "instances": [{"instance", "elements"}, ...]}
  std::string state_text();
  ScriptOutcome run_script(const std::string& text);
  void set_variables(const std::vector<std::pair<std::uint32_t, double>>& values);
  void set_night(bool on);
  void set_failures(const std::vector<std::pair<std::int32_t, bool>>& failed);
  // The click, hover or button release, as the JSON text of the answer.
  std::string mouse(int instance, int x, int y, MouseAction action);
  // The current picture, of one gauge with `instance`, as PNG.
  std::string frame_png(std::optional<int> instance);
  // The replay (404 without one): its status, and play, pause, speed, loop
  // and seek.
  Json replay_status() const;
  Json control_replay(const ReplayControl& control);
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

  // What the event stream last said of the session's switches.
  struct SessionSummary {
    std::uint64_t layout_version;
    bool night;
    std::set<std::int32_t> failed;
    bool operator==(const SessionSummary&) const = default;
  };

  double time() const;
  cairo_surface_t* paint();
  // Which instances' states a message carries: every one (kept as what the
  // event stream was sent, or not), or those that changed since it was.
  enum class StatesWritten { All, AllRemembered, Changed };
  // The states as a JSON array; returns how many it holds.
  int write_states(JsonText& out, StatesWritten which);
  // A frame message of the regions and states; nothing when neither has any.
  std::optional<std::string> frame_message(const std::vector<DeviceRect>& regions, cairo_surface_t* frame,
                                           StatesWritten which);
  void send_frame();
  void send_variables(bool only_take);
  void send_session_if_changed();
  void send_click(const event::Click& click);
  void send_stray_keys();
  void watch_modules();
  void check_modules();

  EventHub& events_;
  double scale_;
  std::unique_ptr<OpenedSession> opened_;
  std::unique_ptr<PanelView> view_;
  CollectedEvents collected_;
  std::unique_ptr<ScriptRunner> runner_;
  CollectedEvents states_;  // reused every frame
  std::vector<FrameSource> sources_;
  std::unique_ptr<Playback> playback_;
  int frames_since_replay_status_ = 0;
  std::optional<HeldButton> held_;
  std::size_t keys_seen_ = 0;
  FrameDamage unsent_;  // painted since the clients were last sent a frame
  std::map<int, std::vector<event::ElementState>> sent_states_;  // by instance number
  std::map<std::uint32_t, double> sent_variables_;
  std::optional<SessionSummary> sent_session_;
  std::vector<WatchedModule> watched_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point next_file_check_;
};

}  // namespace panel_host
