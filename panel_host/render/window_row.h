// Several windows of a panel in one picture: side by side in one row, in
// section order, each with its title above it.
#pragma once

#include <string>
#include <vector>

#include "cairo_handles.h"
#include "fonts.h"

namespace panel_host {

struct TitledFrame {
  std::string title;
  cairo_surface_t* frame;
};

// `scale` sizes the margins and the titles as it sizes the windows.
Surface compose_window_row(const std::vector<TitledFrame>& windows, FontLibrary& fonts, double scale);

}  // namespace panel_host
