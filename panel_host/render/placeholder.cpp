#include "placeholder.h"

#include <algorithm>

namespace panel_host {

void paint_placeholder(cairo_t* cr, const GaugeView& box, const std::string& label, FontLibrary& fonts) {
  const double x = box.x, y = box.y, width = box.width, height = box.height;
  const double line = std::clamp(std::min(width, height) / 60.0, 1.0, 4.0);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 0.85);
  cairo_paint(cr);
  cairo_set_line_width(cr, line);
  cairo_set_source_rgb(cr, 0.85, 0.25, 0.2);
  cairo_rectangle(cr, x + line / 2, y + line / 2, width - line, height - line);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + width, y + height);
  cairo_move_to(cr, x + width, y);
  cairo_line_to(cr, x, y + height);
  cairo_stroke(cr);

  // The name on a dark band across the middle, as large as fits.
  cairo_set_font_face(cr, fonts.face("Arial", 700));
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, label.c_str(), &extents);
  const double margin = 2 * line + 2;
  const double size = extents.x_advance > 0 ? std::min(100 * (width - 2 * margin) / extents.x_advance,
                                                       std::clamp(height / 8, 8.0, 24.0))
                                            : 0;
  if (size >= 4) {
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, label.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double band = font.ascent + font.descent + 2 * line;
    cairo_rectangle(cr, x + line, y + (height - band) / 2, width - 2 * line, band);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_fill(cr);
    cairo_move_to(cr, x + (width - extents.x_advance) / 2, y + (height - band) / 2 + line + font.ascent);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_show_text(cr, label.c_str());
  }
  cairo_restore(cr);
}

}  // namespace panel_host
