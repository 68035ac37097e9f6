// How the host finds what a panel.cfg names, as the simulator does on
// Windows: the background bitmap in the panel's folder and module files in
// the module folders, without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panel_file/panel_config.h"
#include "report/panel_listing.h"
#include "runtime/host.h"

namespace panel_host {

// The folder of the panel.cfg ("" for the current one).
std::string panel_folder(const PanelConfig& config);

// A background bitmap a window names (`file` as written) on disk; nothing when
// it is missing or not named.
std::optional<std::string> find_background(const PanelConfig& config, const std::string& file);

// Finding for --list: backgrounds beside the panel.cfg, modules in `module_folders`
// in order, gauges by loading their modules into `host`.
PanelLookup panel_lookup(const PanelConfig& config, std::vector<std::string> module_folders, Host& host);

}  // namespace panel_host
