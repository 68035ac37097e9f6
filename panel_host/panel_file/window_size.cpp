/*
 * Works out how large a panel window is drawn, in size_mm units, from its size_mm and pixel_size
 * keys and the pixel size of its background bitmap. The second overload asks the caller's
 * BackgroundSizes callback for the bitmap and passes the answer to the first. The first takes the
 * first source that yields both sides and records in WindowSize why the window cannot be drawn, or
 * how its height was guessed.
 */
#include "window_size.h"

#include <cmath>
#include <cstdio>

namespace panel_host {
namespace {

std::string units_text(double value) {
  char text[32];
  // %g keeps numbers short in messages: 400 prints as "400", 262.5 as "262.5".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

WindowSize window_size(const PanelWindow& window, const std::optional<PanelBitmap>& background) {
  WindowSize size;
  const std::string section = "[" + window.name + "]";
  const bool cockpit = window.kind == PanelKind::VirtualCockpit;
  const bool texture = cockpit && window.pixel_width.has_value();
  // A size of zero is checked first and returns before the background is considered; an absent
  // size_mm compares unequal to 0.0 and passes.
  if (window.width_mm == 0.0 || window.height_mm == 0.0 ||
      (texture && (*window.pixel_width == 0 || *window.pixel_height == 0))) {
    size.zero = true;
    size.problem = section + " is of size zero; its gauges run but draw nothing";
    size.problem_line = window.line;
    return size;
  }
  // A bitmap with a zero side counts as none, which also keeps the division below from dividing by
  // zero.
  const bool bitmap = background && background->width > 0 && background->height > 0;
  if (window.width_mm) {
    size.width = *window.width_mm;
    if (window.height_mm) {
      size.height = *window.height_mm;
    } else if (bitmap) {
      // Keeps the bitmap's proportions: width 200 with an 800x600 background gives 200 * 600 / 800
      // = 150.
      size.height = size.width * background->height / background->width;
    } else if (texture) {
      size.height = size.width * *window.pixel_height / *window.pixel_width;
    } else {
      // Last resort: a width of 400 gives a height of 300, and the guess is reported.
      size.height = size.width * 3 / 4;
      size.guessed_height = "the height is taken as three quarters of the width: " + units_text(size.width) +
                            " x " + units_text(size.height);
    }
  } else if (texture) {
    size.width = *window.pixel_width;
    size.height = *window.pixel_height;
  } else if (bitmap) {
    size.width = background->width;
    size.height = background->height;
  } else if (!window.file.empty()) {
    size.problem = section + " has no size_mm= and its background " + window.file + " cannot be read";
    // The fault lies with the background, so the message points at the line that names the file.
    size.problem_line = window.file_line;
  } else {
    size.problem = section + " has neither size_mm= nor a background bitmap";
    size.problem_line = window.line;
  }
  // Set whenever pixel_size is given, even when size_mm supplied the size.
  if (texture) {
    size.texture_width = *window.pixel_width;
    size.texture_height = *window.pixel_height;
  }
  return size;
}

WindowSize window_size(const PanelWindow& window, const BackgroundSizes& backgrounds) {
  return window_size(window, window.file.empty() ? std::nullopt : backgrounds(window.file));
}

}  // namespace panel_host
