#include "window_row.h"

#include <algorithm>
#include <cmath>

#include "bitmap_surfaces.h"
#include "common/host_error.h"
#include "frame_size.h"
#include "panel_view.h"

namespace panel_host {

Surface compose_window_row(const std::vector<TitledFrame>& windows, FontLibrary& fonts, double scale) {
  const double margin = std::max(4.0, std::round(16 * scale));
  const double title_size = std::max(8.0, std::round(18 * scale));
  const double band = std::round(title_size * 1.6);
  double width = margin;
  double frames_high = 0;
  for (const TitledFrame& window : windows) {
    width += cairo_image_surface_get_width(window.frame) + margin;
    frames_high = std::max(frames_high, static_cast<double>(cairo_image_surface_get_height(window.frame)));
  }
  const double height = margin + band + frames_high + margin;
  check_frame_size(width, height, "the windows side by side");
  Surface row = make_image_surface(static_cast<int>(width), static_cast<int>(height));
  Context context(cairo_create(row.get()));
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.17);
  cairo_paint(cr);
  cairo_set_font_face(cr, fonts.face("Arial", 700));
  double x = margin;
  for (const TitledFrame& window : windows) {
    const int frame_width = cairo_image_surface_get_width(window.frame);
    cairo_save(cr);
    cairo_rectangle(cr, x, margin, frame_width, band);
    cairo_clip(cr);
    // A title wider than its window is written smaller, down to half size.
    cairo_set_font_size(cr, title_size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, window.title.c_str(), &extents);
    if (extents.x_advance > frame_width)
      cairo_set_font_size(cr, std::max(title_size / 2, title_size * frame_width / extents.x_advance));
    cairo_move_to(cr, x, margin + title_size);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.88);
    cairo_show_text(cr, window.title.c_str());
    cairo_restore(cr);
    cairo_set_source_surface(cr, window.frame, x, margin + band);
    cairo_paint(cr);
    x += frame_width + margin;
  }
  cairo_surface_flush(row.get());
  return row;
}

}  // namespace panel_host
