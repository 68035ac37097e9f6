/*
 * Builds the frame for one window before its gauges are drawn. It loads the day and night
 * background bitmaps, charging each to the pixel budget, and passes the day bitmap's pixel size to
 * window_size. It then turns the resulting size into device pixels and a pixels-per-unit factor.
 * Background trouble is collected as a problem string. That string becomes either a warning or
 * part of the thrown HostError, depending on whether a drawable size could still be reckoned
 * without the bitmap.
 */
#include "window_layout.h"

#include <algorithm>
#include <cmath>

#include "bitmap_surfaces.h"
#include "common/host_error.h"
#include "panel_lookup.h"
#include "panel_view.h"

namespace panel_host {
namespace {

// A background bitmap the window names, or what is wrong with it.
Surface load_background(const PanelConfig& config, const std::string& file, PixelBudget& budget,
                        std::optional<std::string>& problem) {
  // An empty name means no background was asked for, so it yields an empty Surface and leaves
  // `problem` unset.
  if (file.empty()) return Surface();
  if (const std::optional<std::string> path = find_background(config, file)) {
    try {
      // A HostError from reading the bitmap is caught and kept as `problem`, and an empty Surface
      // is returned. The caller then decides whether this is fatal.
      return load_bmp_file(*path, budget);
    } catch (const HostError& error) {
      problem = std::string("background ") + error.what();
    }
  } else {
    // The message names the panel folder, or "the current folder" when panel_folder gives an empty
    // string.
    problem = "background " + file + " not found in " +
              (panel_folder(config).empty() ? std::string("the current folder") : panel_folder(config));
  }
  return Surface();
}

}  // namespace

WindowLayout lay_out_window(const PanelConfig& config, const PanelWindow& window, double scale,
                            PixelBudget& budget, Warnings& warnings) {
  WindowLayout layout;
  const std::string at_window = config.path + ":" + std::to_string(window.line);
  std::optional<std::string> problem;
  // The day bitmap is loaded first because its width and height feed window_size. `bitmap` stays
  // empty when nothing loaded.
  layout.bitmap = load_background(config, window.file, budget, problem);
  std::optional<PanelBitmap> bitmap;
  if (layout.bitmap)
    bitmap = PanelBitmap{cairo_image_surface_get_width(layout.bitmap.get()),
                         cairo_image_surface_get_height(layout.bitmap.get())};
  const WindowSize size = window_size(window, bitmap);
  if (!size.drawable()) {
    // The error is blamed on the file= line only if a background was named but failed and the size
    // is not zero, since the bitmap could have supplied the size. In every other case, including a
    // zero size, window_size's own problem and line are reported.
    if (problem && !size.zero)
      throw HostError(config.path + ":" + std::to_string(window.file_line) + ": " + *problem + "; [" +
                      window.name + "] has no size_mm= to be drawn without it");
    throw HostError(config.path + ":" + std::to_string(size.problem_line) + ": " + size.problem);
  }
  // Once a frame can be made, a failed background is only a warning at file=, with any guessed
  // height added. A guessed height alone is warned at the size_mm line.
  if (problem)
    warnings.add(config.path, window.file_line,
                 *problem + "; the window is drawn without it" +
                     (size.guessed_height.empty() ? "" : ", and " + size.guessed_height));
  else if (!size.guessed_height.empty())
    warnings.add(config.path, key_line(window, "size_mm"),
                 "size_mm gives a width only and [" + window.name + "] has no background bitmap; " +
                     size.guessed_height);

  // The night background: its own bitmap when the window names one, else the
  // day's darkened.
  std::optional<std::string> night_problem;
  // The night bitmap never affects the size, so its failure is always just a warning.
  layout.night_bitmap = load_background(config, window.night_file, budget, night_problem);
  if (night_problem)
    warnings.add(config.path, window.night_file_line,
                 *night_problem + "; the day background is darkened for the night instead");

  if (size.texture_width) {
    // The texture's pixels hold the size_mm units; across and down alike.
    layout.pixels_per_unit = scale * *size.texture_width / size.width;
    layout.width = device_pixels(*size.texture_width, scale);
    layout.height = device_pixels(*size.texture_height, scale);
  } else {
    layout.pixels_per_unit = scale;
    layout.width = device_pixels(size.width, scale);
    layout.height = device_pixels(size.height, scale);
  }
  // A window of a fraction of a unit is a pixel, not nothing.
  layout.width = std::max(layout.width, 1);
  layout.height = std::max(layout.height, 1);
  // The final pixel size is checked here, and at_window ("PANEL:LINE") labels the message.
  check_frame_size(layout.width, layout.height, at_window);
  layout.background_colour = window.background_colour;
  return layout;
}

}  // namespace panel_host
