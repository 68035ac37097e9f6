// Everything the panel thread owns: the session, a view of each window it
// shows, the script interpreter of the page's script box, the held mouse
// button, what each window's event streams were last sent, and the served
// modules' files. Only the panel thread touches it; every member function may
// call into the modules. It knows no client: its messages go to PanelEvents,
// and its answers are plain values (a refusal is a net::HttpError).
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

#include "feed_link.h"
#include "frame_damage.h"
#include "frame_messages.h"
#include "launch/session_source.h"
#include "panel_events.h"
#include "playback.h"
#include "render/panel_view.h"
#include "script/script_runner.h"
#include "sent_picture.h"
#include "served_windows.h"
#include "worker_mirror.h"

namespace panel_host {

// Sets host variables before each frame: a flight-data feed, a replay.
using FrameSource = std::function<void(Session&)>;

struct ServeSettings {
  SourceOptions source;
  double scale = 1.0;
  std::string script;  // carried out before serving; empty: none
  // Run on the panel thread before every frame, in this order.
  std::vector<FrameSource> frame_sources;
  // A live FlightGear feed (--flightgear), before the frame sources; null: none.
  std::shared_ptr<FeedLink> feed;
  PlaybackSettings playback;
  // Under a supervisor: where the state goes, and what an earlier worker left.
  WorkerMirror* mirror = nullptr;
  MirroredState restored;
};

// What a script from the page did.
struct ScriptOutcome {
  std::vector<SessionEvent> events;
  std::optional<std::string> error;  // "line N: ..."
};

enum class MouseAction { Down, Up, Hover };

// What a new client of a window's event stream is sent first: the session
// (JSON text) and the whole frame in the client's format.
struct StreamStart {
  std::string session;
  std::string frame;
  FrameFormat format = FrameFormat::Text;
};

// JSON as the event stream sends it: compact, on one line.
std::string stream_json(const Json& value);

class PanelState {
 public:
  // Opens the session (every window of a panel, or the one --window names),
  // a view of each window shown, and carries out the settings' script.
  // Throws HostError.
  PanelState(const ServeSettings& settings, PanelEvents& events, std::ostream& warnings);
  ~PanelState();
  PanelState(const PanelState&) = delete;
  PanelState& operator=(const PanelState&) = delete;

  Session& session() { return *opened_->session; }
  const ServedWindows& windows() const { return windows_; }

  // One tick of the panel clock: watched files, frame sources, a held
  // button, a frame, and what changed to the event streams.
  void tick();
  void add_frame_source(FrameSource source) { sources_.push_back(std::move(source)); }

  // The API's answers. `window` indexes windows().list.
  Json session_json(std::size_t window);
  // {"frame", "time", "instances": [{"instance", "elements"}, ...]}: every
  // instance of every window.
  std::string state_text();
  ScriptOutcome run_script(const std::string& text);
  void set_variables(const std::vector<std::pair<std::uint32_t, double>>& values);
  void set_night(bool on);
  void set_failures(const std::vector<std::pair<std::int32_t, bool>>& failed);
  // The click, hover or button release, as the JSON text of the answer.
  std::string mouse(int instance, int x, int y, MouseAction action);
  // A window's picture (the first window's when none is named) as PNG; with
  // `instance`, the part of it where that gauge is drawn (found on any window
  // when none is named).
  std::string frame_png(std::optional<std::size_t> window, std::optional<int> instance);
  // The replay (404 without one): its status, and play, pause, speed, loop
  // and seek.
  Json replay_status() const;
  Json control_replay(const ReplayControl& control);
  // What a new client of `window`'s stream gets first. Brings that window's
  // clients up to date before, so that the whole frame is the picture they
  // all have; the caller subscribes the client right after, on this thread.
  StreamStart start_stream(std::size_t window, FrameFormat format = FrameFormat::Text);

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
  // A window shown: its view and what its streams were last sent.
  struct Screen {
    std::unique_ptr<PanelView> view;
    FrameDamage unsent;  // painted since its clients were last sent a frame
    SentPicture sent;    // the picture its clients have
    std::map<int, std::vector<event::ElementState>> sent_states;  // by instance number
  };

  // What the event stream last said of the session's switches.
  struct SessionSummary {
    std::uint64_t layout_version;
    bool night;
    std::set<std::int32_t> failed;
    bool operator==(const SessionSummary&) const = default;
  };

  double time() const;
  cairo_surface_t* paint(std::size_t window);
  // The window whose stream carries instance `number`'s state: its slot's;
  // instances made by `new` go with the first window. None for a window not
  // shown.
  std::optional<std::size_t> window_of(int number);
  // Which instances' states a message carries: every one (kept as what the
  // event stream was sent, or not), or those that changed since it was.
  enum class StatesWritten { All, AllRemembered, Changed };
  // The states of `window`'s instances (of every instance without one) as a
  // JSON array; returns how many it holds.
  int write_states(JsonText& out, StatesWritten which, std::optional<std::size_t> window);
  // The frame message of `changes` and `states` to the clients of `window`
  // in each format they take.
  void publish_frame(std::size_t window, const FrameChanges& changes, cairo_surface_t* frame,
                     std::string_view states);
  void send_frame(std::size_t window);
  void send_variables(bool only_take);
  void send_session_if_changed();
  void send_click(const event::Click& click);
  void send_stray_keys();
  // The key events from `from` on, sent by `instance` (none: not by a
  // press): to the pages, and to the feed, which writes the bound ones.
  void send_keys(const std::vector<KeyEvent>& keys, std::size_t from, std::optional<int> instance);
  // The gauge's name as the panel names it (a key binding may name it); an
  // instance a script made goes by its gauge's own name.
  std::string gauge_name(int instance);
  void publish(std::string_view name, const Json& data);
  // Each gauge fault the session set aside: told on standard error and, as
  // a `fault` message, to every page.
  void send_faults();
  void watch_modules();
  void check_modules();
  void write_state_mirror();

  PanelEvents& events_;
  std::ostream& warnings_;
  double scale_;
  std::unique_ptr<OpenedSession> opened_;
  std::vector<Screen> screens_;  // as windows_.list
  ServedWindows windows_;
  std::map<int, std::size_t> window_of_number_;  // for layout_version_seen_
  std::uint64_t layout_version_seen_ = 0;
  CollectedEvents collected_;
  std::unique_ptr<ScriptRunner> runner_;
  CollectedEvents states_;  // reused every frame
  std::vector<FrameSource> sources_;
  std::shared_ptr<FeedLink> feed_;
  std::unique_ptr<Playback> playback_;
  int frames_since_replay_status_ = 0;
  std::optional<HeldButton> held_;
  std::size_t keys_seen_ = 0;
  std::map<std::uint32_t, double> sent_variables_;
  std::optional<SessionSummary> sent_session_;
  std::vector<WatchedModule> watched_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point next_file_check_;
  WorkerMirror* mirror_ = nullptr;
  std::chrono::steady_clock::time_point next_mirror_;
  bool mirror_behind_ = false;  // a request changed what the mirror holds
  // When a crash or hang was survived under a supervisor: this worker ends
  // then, once the pages were told, and a new one takes over.
  std::optional<std::chrono::steady_clock::time_point> replaced_at_;
};

}  // namespace panel_host
