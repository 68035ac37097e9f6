// Which windows of a panel.cfg to draw or run. --window names one by its
// section name (Window02), its title from [Window Titles] or its ident,
// letter case aside. Without a name: the first visible 2D window that can be
// drawn, else the first 2D window, else the first virtual cockpit. "all":
// every 2D window and virtual cockpit that can be drawn, hidden ones too.
#pragma once

#include <string>
#include <vector>

#include "common/warnings.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_size.h"

namespace panel_host {

struct WindowChoice {
  std::vector<const PanelWindow*> windows;  // in section order
  bool every = false;                       // "all": drawn in a row, each under its title
  // What the user is told about the choice when it is not the plain one
  // ("PANEL: ..."): the window the default fell back to, or the windows a
  // name matched.
  std::vector<std::string> notes;
};

// Windows that cannot be drawn are passed over with a warning each (a window
// of size zero quietly). Without a name, when nothing can be drawn, the
// first window by the rule above is chosen all the same (its gauges can
// run). Throws HostError when nothing matches the name (naming the windows
// there are), and for "all" when no window can be drawn.
WindowChoice choose_windows(const PanelConfig& config, const std::string& name,
                            const BackgroundSizes& backgrounds, Warnings& warnings);

// "Window00 "Main Panel" (ident MAIN_PANEL) (hidden)", for messages.
std::string described(const PanelWindow& window);

}  // namespace panel_host
