// Which windows of a panel.cfg to draw: one named by its section name
// (Window02), its title from [Window Titles] or its ident, letter case aside;
// by default the first visible window; "all" for every visible window.
#pragma once

#include <string>
#include <vector>

#include "panel_file/panel_config.h"

namespace panel_host {

// The chosen windows in section order; throws HostError naming the windows
// there are when nothing matches.
std::vector<const PanelWindow*> choose_windows(const PanelConfig& config, const std::string& name);

}  // namespace panel_host
