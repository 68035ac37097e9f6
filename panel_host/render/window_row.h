// Several windows of a panel in one picture: side by side in one row, in
// section order, each under its title; a column is as wide as its window or
// its title, whichever is wider.
#pragma once

#include <string>
#include <vector>

#include "cairo_handles.h"
#include "fonts.h"
#include "panel_file/panel_config.h"

namespace panel_host {

struct TitledFrame {
  std::string title;
  cairo_surface_t* frame;
};

// A window's title in the row: its title from [Window Titles], else its
// section name, with "(hidden)" for a window the simulator does not show at
// first.
std::string row_title(const PanelWindow& window);

// `scale` sizes the margins and the titles as it sizes the windows.
Surface compose_window_row(const std::vector<TitledFrame>& windows, FontLibrary& fonts, double scale);

}  // namespace panel_host
