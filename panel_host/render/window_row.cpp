/*
 * Lays rendered window frames side by side on one dark image, each with its title above it in bold
 * Arial. The work takes two passes. The first measures every title on a 1x1 scratch surface, which
 * gives each column's width and the tallest frame. The second creates the row surface and draws
 * titles and frames, stepping x by the same column widths.
 */
#include "window_row.h"

#include <algorithm>
#include <cmath>

#include "bitmap_surfaces.h"
#include "common/host_error.h"
#include "frame_size.h"
#include "panel_view.h"

namespace panel_host {

std::string row_title(const PanelWindow& window) {
  // Uses the title if there is one, else the section name, and appends " (hidden)" when the window
  // is not visible.
  return (window.title.empty() ? window.name : window.title) + (window.visible ? "" : " (hidden)");
}

Surface compose_window_row(const std::vector<TitledFrame>& windows, FontLibrary& fonts, double scale) {
  // The margin and title size follow `scale` but never fall below 4 and 8 pixels. At scale 1:
  // margin 16, title size 18, band round(28.8) = 29, and height = 16 + 29 + tallest frame + 16.
  const double margin = std::max(4.0, std::round(16 * scale));
  const double title_size = std::max(8.0, std::round(18 * scale));
  const double band = std::round(title_size * 1.6);
  // The titles are measured on a scratch surface before the row is made.
  Surface scratch = make_image_surface(1, 1);
  Context measuring(cairo_create(scratch.get()));
  cairo_set_font_face(measuring.get(), fonts.face("Arial", 700));
  cairo_set_font_size(measuring.get(), title_size);
  std::vector<std::string> titles;
  std::vector<double> columns;
  // `width` starts with the left margin, and each column adds its own width plus the margin after
  // it.
  double width = margin;
  double frames_high = 0;
  for (const TitledFrame& window : windows) {
    titles.push_back(display_text(window.title));
    cairo_text_extents_t extents;
    cairo_text_extents(measuring.get(), titles.back().c_str(), &extents);
    // A column is the frame's width or the title's advance rounded up, whichever is larger, so a
    // long title is never clipped by its neighbour.
    columns.push_back(std::max(static_cast<double>(cairo_image_surface_get_width(window.frame)),
                               std::ceil(extents.x_advance)));
    width += columns.back() + margin;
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
  cairo_set_font_size(cr, title_size);
  double x = margin;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // The title's baseline sits at margin + title_size, inside the band. The frame starts below
    // the band, at margin + band.
    cairo_move_to(cr, x, margin + title_size);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.88);
    cairo_show_text(cr, titles[i].c_str());
    cairo_set_source_surface(cr, windows[i].frame, x, margin + band);
    cairo_paint(cr);
    x += columns[i] + margin;
  }
  // Flushes Cairo's drawing into the pixel data before the surface is handed back.
  cairo_surface_flush(row.get());
  return row;
}

}  // namespace panel_host
