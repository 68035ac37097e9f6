// What every front end does first: open the session it was asked for, a
// gauge (MODULE GAUGE) or a panel (PANEL.cfg), finding the panel's modules
// beside the panel.cfg, then in each --gauges folder, then in the gauges
// folder of the build or installation this executable belongs to.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/panel_config.h"
#include "session/session.h"

namespace panel_host {

struct SourceOptions {
  std::string source;  // a module (.gau) or a panel.cfg
  std::string gauge;   // with a module
  std::vector<std::string> gauge_folders;
  std::string window;  // a panel's window: section, title or ident; empty: the first visible
  double rate = kDefaultFrameRate;
  bool strict = false;  // warnings are errors
};

// A host with one session on it.
struct OpenedSession {
  Host host;
  std::optional<PanelConfig> config;
  std::unique_ptr<Session> session;
};

// Whether `source` names a panel.cfg rather than a module.
bool names_panel_config(const std::string& source);

// Opens the session; warnings go to `warnings` as "panel-host: FILE:LINE:
// warning: ...". Throws HostError for bad input (and for warnings when strict).
std::unique_ptr<OpenedSession> open_session(const SourceOptions& options, std::ostream& warnings);

// The gauges folder beside this executable's build or installation, if any.
std::optional<std::string> own_gauges_folder();

// Checks that `path` names a file that can be read: not missing, not a
// folder. Throws HostError "PATH: what is wrong".
void check_readable_file(const std::string& path);

// Checks that a file can be written at `path`: its folder exists.
void check_writable_path(const std::string& path);

// Checks a frame rate given on the command line.
double checked_rate(double rate, const std::string& as_written);

}  // namespace panel_host
