// How large a window of a panel.cfg is drawn, from its keys and the size of
// its background bitmap: the one place that decides whether a window can be
// drawn at all.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "panel_file/panel_config.h"

namespace panel_host {

struct PanelBitmap {
  int width = 0;
  int height = 0;
};

// The size of the background bitmap `file` (as a window writes it); nothing
// when it cannot be found or read.
using BackgroundSizes = std::function<std::optional<PanelBitmap>(const std::string& file)>;

struct WindowSize {
  // In size_mm units. size_mm=W,H as given; a width alone takes the height
  // from the background's proportions, else (a virtual cockpit) the
  // texture's, else three quarters of the width. Without size_mm, the
  // texture's size, else the background's.
  double width = 0, height = 0;
  // A virtual cockpit's pixel_size: the frame's pixels, over which the units
  // are spread.
  std::optional<int> texture_width, texture_height;
  // size_mm or pixel_size of zero: a window of logic gauges, run and not drawn.
  bool zero = false;
  // Why the window cannot be drawn ("" when it can), and the line that says so.
  std::string problem;
  int problem_line = 0;
  // How the height was guessed, when it was ("" when it was not).
  std::string guessed_height;

  bool drawable() const { return problem.empty(); }
};

WindowSize window_size(const PanelWindow& window, const std::optional<PanelBitmap>& background);

// As above, the background looked up with `backgrounds` when the window names one.
WindowSize window_size(const PanelWindow& window, const BackgroundSizes& backgrounds);

}  // namespace panel_host
