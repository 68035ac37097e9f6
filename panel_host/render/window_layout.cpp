#include "window_layout.h"

#include <cmath>

#include "bitmap_surfaces.h"
#include "common/host_error.h"
#include "panel_lookup.h"
#include "panel_view.h"

namespace panel_host {

WindowLayout lay_out_window(const PanelConfig& config, const PanelWindow& window, double scale,
                            PixelBudget& budget, Warnings& warnings) {
  WindowLayout layout;
  const std::string at_window = config.path + ":" + std::to_string(window.line);
  std::optional<std::string> problem;
  if (!window.file.empty()) {
    if (const std::optional<std::string> path = find_background(config, window)) {
      try {
        layout.bitmap = load_bmp_file(*path, budget);
      } catch (const HostError& error) {
        problem = std::string("background ") + error.what();
      }
    } else {
      problem = "background " + window.file + " not found in " +
                (panel_folder(config).empty() ? std::string("the current folder") : panel_folder(config));
    }
  }
  const bool has_bitmap = static_cast<bool>(layout.bitmap);
  const double bitmap_width = has_bitmap ? cairo_image_surface_get_width(layout.bitmap.get()) : 0;
  const double bitmap_height = has_bitmap ? cairo_image_surface_get_height(layout.bitmap.get()) : 0;
  const bool cockpit_texture = window.kind == PanelKind::VirtualCockpit && window.pixel_width;

  double units_wide = 0, units_high = 0;
  if (window.width_mm) {
    units_wide = *window.width_mm;
    if (window.height_mm)
      units_high = *window.height_mm;
    else if (has_bitmap)
      units_high = units_wide * bitmap_height / bitmap_width;
    else if (cockpit_texture)
      units_high = units_wide * *window.pixel_height / *window.pixel_width;
  } else if (cockpit_texture) {
    units_wide = *window.pixel_width;
    units_high = *window.pixel_height;
  } else if (has_bitmap) {
    units_wide = bitmap_width;
    units_high = bitmap_height;
  }
  if (units_high <= 0) {
    const std::string why = window.width_mm
                                ? "size_mm gives a width only and there is no background bitmap to take "
                                  "the height from"
                                : "[" + window.name + "] has neither size_mm= nor a background bitmap";
    throw HostError((problem ? config.path + ":" + std::to_string(window.file_line) + ": " + *problem + "; "
                             : at_window + ": ") +
                    why);
  }
  if (problem) warnings.add(config.path, window.file_line, *problem + "; the window is drawn without it");

  if (cockpit_texture) {
    // The texture's pixels hold the size_mm units; across and down alike.
    layout.pixels_per_unit = scale * *window.pixel_width / units_wide;
    layout.width = device_pixels(*window.pixel_width, scale);
    layout.height = device_pixels(*window.pixel_height, scale);
  } else {
    layout.pixels_per_unit = scale;
    layout.width = device_pixels(units_wide, scale);
    layout.height = device_pixels(units_high, scale);
  }
  check_frame_size(layout.width, layout.height, at_window);
  layout.background_colour = window.background_colour;
  return layout;
}

}  // namespace panel_host
