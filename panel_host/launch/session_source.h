// What every front end does first: open the session it was asked for, a
// gauge (MODULE GAUGE) or a panel (PANEL.cfg), finding the panel's modules
// beside the panel.cfg, then in each --gauges folder, then in the gauges
// folder of the build or installation this executable belongs to.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/warnings.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_choice.h"
#include "platform/input_files.h"
#include "runtime/host.h"
#include "session/session.h"

namespace panel_host {

struct SourceOptions {
  std::string source;  // a module (.gau) or a panel.cfg
  std::string gauge;   // with a module
  std::vector<std::string> gauge_folders;
  std::string
      window;  // a panel's window: section, title or ident; empty: the default (choose_windows); "all"
  double rate = kDefaultFrameRate;
  bool strict = false;  // warnings are errors
  bool hide_sound_library = false;
  double gauge_timeout = kDefaultCallTimeout;  // seconds one call into a module may take; 0: no limit
};

// A host with one session on it.
struct OpenedSession {
  Host host;
  std::optional<PanelConfig> config;  // empty when the caller keeps it
  std::unique_ptr<Session> session;
  // The panel windows to draw, in section order (empty for a gauge), and
  // which of them a front end shows first.
  std::vector<const PanelWindow*> shown;
  std::size_t first_shown = 0;
};

// Whether `source` names a panel.cfg rather than a module.
bool names_panel_config(const std::string& source);

// Opens the session of a gauge, or of the one window of a panel.cfg that
// options.window chooses; warnings go to `warnings` as "panel-host: FILE:LINE:
// warning: ...". Throws HostError for bad input (and for warnings when strict).
std::unique_ptr<OpenedSession> open_session(const SourceOptions& options, std::ostream& warnings);

// Opens a gauge, or a panel.cfg as the simulator runs it: the gauges of
// every window in one session, with the windows that can be drawn to be shown
// and the default window (choose_windows' rule) first among them; a window
// named by options.window (other than "all") narrows it to that one.
// Warnings as above.
std::unique_ptr<OpenedSession> open_whole_panel(const SourceOptions& options, std::ostream& warnings);

// A sink that prints each warning to `out` as above (strict: throws instead).
Warnings printed_warnings(const SourceOptions& options, std::ostream& out);

// Reads the panel.cfg options.source names; what it skips goes to `warnings`.
PanelConfig read_panel(const SourceOptions& options, Warnings& warnings);

// The windows of `config` that options.window chooses, their backgrounds
// looked for beside it; windows passed over go to `warnings`, and what the
// user should know of the choice to `notes` as "panel-host: PANEL: ...".
WindowChoice choose_panel_windows(const SourceOptions& options, const PanelConfig& config, Warnings& warnings,
                                  std::ostream& notes);

// Where the modules of `config` are looked for, in order: beside it, each
// --gauges folder, this build's or installation's gauges folder.
std::vector<std::string> module_folders(const SourceOptions& options, const PanelConfig& config);

// A session on `window` of `config` (which must outlive it); its placeholders
// go to `warnings`, and the warnings about each module it loads that is not
// in `reported` to `module_warnings` (the module is added to `reported`, so
// that windows drawn one after another say them once).
std::unique_ptr<OpenedSession> open_window(const SourceOptions& options, const PanelConfig& config,
                                           const PanelWindow& window, Warnings& warnings,
                                           std::ostream& module_warnings, std::set<std::string>& reported);

// The gauges folder beside this executable's build or installation, if any.
std::optional<std::string> own_gauges_folder();

// Checks that a file can be written at `path`: its folder exists.
void check_writable_path(const std::string& path);

// Checks a frame rate given on the command line.
double checked_rate(double rate, const std::string& as_written);

}  // namespace panel_host
