// The commands of panel-host, each a thin front end on the session.
#pragma once

#include <string>
#include <vector>

namespace panel_host {

struct RunOptions {
  std::vector<std::string> arguments;  // MODULE GAUGE [SCRIPT] or PANEL.cfg [SCRIPT]
  std::vector<std::string> gauge_folders;
  std::string window;
  double rate = 18.0;
  std::string rate_text = "18";
  bool strict = false;
  bool no_sound_library = false;
};

// Carries out a script, one JSON line per event; returns the exit status.
int run_command(const RunOptions& options);

// Prints a module's records as JSON.
int inspect_command(const std::string& module_path, const std::string& gauge, bool pretty);

}  // namespace panel_host
