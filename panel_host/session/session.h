// A panel session: gauge instances on a panel (a single gauge is a panel of
// one), the host variables, failures, night lighting and a clock. Every front
// end (run, render, serve) drives the gauges through one of these, in typed
// commands (commands.h) that answer in typed events (events.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "events.h"
#include "panel_file/panel_config.h"
#include "runtime/host.h"
#include "session_error.h"

namespace panel_host {

// The frame count a clock reading has reached at `rate` frames a second; a
// hair of rounding below a whole frame still counts as that frame.
std::uint64_t frames_due(double clock, double rate);

inline constexpr double kDefaultFrameRate = 18.0;
inline constexpr double kLargestFrameRate = 60.0;

// Where a gauge sits on its panel, in panel units (size_mm units, or the
// gauge's own pixels in a gauge session). Without a width the gauge keeps its
// root bitmap's size; with a width alone its height follows the proportions.
struct GaugeBox {
  double x = 0;
  double y = 0;
  std::optional<double> width;
  std::optional<double> height;
};

// One gauge of the panel, in panel order. A gauge whose module or gauge could
// not be had stays as a placeholder: no instance, and the reason.
struct PanelSlot {
  std::string module_name;  // as the panel names it
  std::string gauge_name;
  int line = 0;  // its panel.cfg line; 0 in a gauge session
  GaugeBox box;
  std::string module_path;  // where the module was found; empty if nowhere
  GaugeInstance* instance = nullptr;
  std::string problem;                  // why there is no instance
  std::optional<event::Fault> fault;    // when that is its gauge's fault
  int number = 0;                       // the instance number this slot holds
  const PanelWindow* window = nullptr;  // the panel window it is on; null in a gauge session
};

// Finds the file of a module a panel names; returns nothing when it is not
// found (the session keeps a placeholder).
using ModuleFinder = std::function<std::optional<std::string>(const std::string& module_name)>;

// Problems a panel session kept going past (a missing module or gauge), for
// the front end to report as warnings.
struct SessionWarning {
  int line = 0;
  std::string message;
};

// What a session does when a gauge faults. Stop: the fault ends the command
// (run, render exit with status 3). SetAside (serve): the module that faulted
// is set aside, its gauges become placeholders that say what happened, and
// every other gauge carries on.
enum class FaultPolicy { Stop, SetAside };

class Session {
 public:
  // A gauge session: one gauge of one module, instance 1. Throws HostError.
  Session(Host& host, const std::string& module_path, const std::string& gauge_name,
          double rate = kDefaultFrameRate);
  // A panel session: the gauges of `window`, instances 1, 2, … in panel order.
  Session(Host& host, const PanelConfig& config, const PanelWindow& window, const ModuleFinder& find_module,
          double rate = kDefaultFrameRate);
  // A panel session of several windows run together, as the simulator runs a
  // panel: one set of variables, instance numbers running on across the
  // windows in the order given, each in its window's panel order.
  Session(Host& host, const PanelConfig& config, std::vector<const PanelWindow*> windows,
          const ModuleFinder& find_module, double rate = kDefaultFrameRate);
  // As close(), a fault of it dropped.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Host& host() const { return host_; }
  bool is_panel() const { return panel_; }
  const PanelConfig* panel_config() const { return config_; }
  // The window of a panel session (the first, when it runs several).
  const PanelWindow* panel_window() const { return windows_.empty() ? nullptr : windows_.front(); }
  const std::vector<const PanelWindow*>& panel_windows() const { return windows_; }
  const std::vector<PanelSlot>& slots() const { return slots_; }
  const std::vector<SessionWarning>& warnings() const { return warnings_; }
  std::vector<GaugeInstance*> live_instances() const { return host_.live_instances(); }

  // Carries out `command`; what it reports goes to `events`. Throws
  // SessionError when it cannot be carried out; when a gauge faults, reports
  // a `fault` event and throws the GaugeFault.
  void apply(const Command& command, EventSink& events);

  // Kills every instance and unloads every module now; throws the first
  // GaugeFault of these after doing all of them.
  void close();

  // The instance commands act on; null when it was killed.
  GaugeInstance* current() const;
  int current_number() const { return current_; }
  // Whether the current number is a placeholder's.
  bool current_is_placeholder() const;
  // The current instance; throws SessionError when there is none.
  GaugeInstance& require_current() const;
  // Makes instance `number` current; throws SessionError.
  void use(int number);

  // Host state.
  void set_variable(std::uint32_t id, double value) { host_.variables().set(id, value); }
  double variable(std::uint32_t id) const { return host_.variables().get(id); }
  void fail(std::int32_t key) { host_.failed_keys().insert(key); }
  void repair(std::int32_t key) { host_.failed_keys().erase(key); }
  void set_night(bool on) { host_.night = on; }
  bool night() const { return host_.night; }
  // Every failure key an element of a live instance lists, ascending.
  std::vector<std::int32_t> failure_keys() const;
  // Every host variable an element of a live instance reads, ascending.
  std::vector<std::uint32_t> variable_ids() const;

  // Update passes (with a draw after each when `draw`): in a gauge session on
  // the current instance, in a panel session on every live instance.
  void update(std::int64_t passes, bool draw);
  void draw();

  // The clock: `wait` advances it by `seconds`, running one frame (update
  // then draw of every live instance) per 1/rate seconds; what is left of a
  // frame carries over.
  double rate() const { return rate_; }
  double clock() const { return clock_; }
  // The clock reading of the last frame `wait` ran.
  double frame_clock() const { return static_cast<double>(waited_frames_) / rate_; }
  std::uint64_t frames() const { return frames_; }
  void wait(double seconds);
  // One frame now, without moving the clock.
  void run_frame();
  // Called after every frame that `wait` or `run_frame` runs.
  std::function<void(Session&)> after_frame;
  // Frames and update passes look at `requested` first and throw
  // SessionStopped when it is set, so that a long command (a `wait`, a
  // replay's seek) ends between two frames. Null: never.
  void stop_between_frames(const std::atomic<bool>* requested) { stop_requested_ = requested; }

  // Another instance of the current gauge, made current. Throws SessionError.
  GaugeInstance& add_instance();
  void kill_current();
  // Unloads every module and loads it afresh: instances start again from 1.
  void reload();
  // Reloads the module at `path` alone: its instances are killed, and made
  // again in place with their numbers. Returns the load error, if any (its
  // slots are then placeholders); the other gauges keep running.
  std::optional<std::string> reload_module(const std::string& path);
  // Changes whenever instances are replaced or killed: views rebuild then.
  std::uint64_t layout_version() const { return layout_version_; }

  void set_fault_policy(FaultPolicy policy) { fault_policy_ = policy; }
  // The faults set aside since this was last asked, in the order they came.
  std::vector<event::Fault> take_set_aside_faults() { return std::exchange(set_aside_, {}); }

 private:
  struct Applier;

  void load_slots();
  void fill_slot(PanelSlot& slot);
  // The placeholder slot of instance `number`, if it is one.
  const PanelSlot* placeholder_slot(int number) const;
  static std::string placeholder_problem(const PanelSlot& slot);
  // Instance `number` as a mouse command names it (the current one when not
  // given); throws SessionError.
  GaugeInstance& mouse_target(std::optional<int> number) const;
  void press(const command::Press& press, EventSink& events);
  void hover(const command::Hover& hover, EventSink& events);
  void report_state(GaugeInstance* instance, int number, EventSink& events);
  void report_current(EventSink& events);
  void report_all(EventSink& events);
  void check_stop() const;
  // Calls `step(instance)` for every live instance; under SetAside a fault
  // sets its module aside and the others go on.
  template <class Step>
  void each_live(Step step);
  // Kills the faulted module's instances (without calling it) and makes its
  // slots placeholders whose problem is the fault.
  void set_aside(const GaugeFault& fault);

  Host& host_;
  bool panel_ = false;
  const PanelConfig* config_ = nullptr;
  std::vector<const PanelWindow*> windows_;
  std::vector<PanelSlot> slots_;
  std::vector<SessionWarning> warnings_;
  int current_ = 0;  // instance number
  double rate_;
  double clock_ = 0.0;
  std::uint64_t waited_frames_ = 0;  // frames that `wait` has run
  std::uint64_t frames_ = 0;
  std::uint64_t layout_version_ = 0;
  const std::atomic<bool>* stop_requested_ = nullptr;
  event::InstanceState reported_;  // reused, so that reporting allocates nothing
  FaultPolicy fault_policy_ = FaultPolicy::Stop;
  std::vector<event::Fault> set_aside_;
};

}  // namespace panel_host
