// A window's frame before its gauges: the background bitmap (found without
// regard to letter case beside the panel.cfg), the frame's size and how many
// device pixels a size_mm unit is. size_mm=W alone takes the height from the
// bitmap's proportions; a virtual cockpit's frame is its pixel_size.
#pragma once

#include <cstdint>
#include <optional>

#include "cairo_handles.h"
#include "common/warnings.h"
#include "panel_file/panel_config.h"
#include "pixel_budget.h"

namespace panel_host {

struct WindowLayout {
  Surface bitmap;             // as read; none without one
  int width = 0, height = 0;  // device pixels
  double pixels_per_unit = 1;
  std::optional<std::uint32_t> background_colour;  // 0x00BBGGRR
};

// A background that is missing or unreadable is a warning when the window's
// size does not depend on it; throws HostError "PANEL:LINE: ..." when no
// frame can be made. The bitmap is charged to `budget`.
WindowLayout lay_out_window(const PanelConfig& config, const PanelWindow& window, double scale,
                            PixelBudget& budget, Warnings& warnings);

}  // namespace panel_host
