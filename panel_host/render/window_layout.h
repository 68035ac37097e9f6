// A window's frame before its gauges: the background bitmaps of day and night
// (found without regard to letter case beside the panel.cfg), the frame's
// size (as window_size reckons it) and how many device pixels a size_mm unit
// is; a virtual cockpit's frame is its pixel_size.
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
  Surface night_bitmap;       // file_night= as read; none without one
  int width = 0, height = 0;  // device pixels
  double pixels_per_unit = 1;
  std::optional<std::uint32_t> background_colour;  // 0x00BBGGRR
};

// A background that is missing or unreadable is a warning when the window's
// size does not depend on it, and so is a height guessed from the width;
// throws HostError "PANEL:LINE: ..." when no frame can be made (a window of
// size zero among them). The bitmaps are charged to `budget`.
WindowLayout lay_out_window(const PanelConfig& config, const PanelWindow& window, double scale,
                            PixelBudget& budget, Warnings& warnings);

}  // namespace panel_host
