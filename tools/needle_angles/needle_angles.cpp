// Draws docs/needle_angles.png, the picture of the needle-angle convention in
// docs/writing-a-gauge.md: angles are degrees clockwise from pointing right
// about the needle's position, and a scale's angles run on from its lowest
// value's (the example gauge's: 135 ... 405).
//   needle_angles OUT.png
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The canvas holds two panels, whose centres main places at x = 200 and x = 600.
constexpr int kWidth = 800;
constexpr int kHeight = 420;

struct Point {
  double x;
  double y;
};

// The point `radius` from `centre` at `degrees`, clockwise from pointing right.
Point at(Point centre, double radius, double degrees) {
  // Because image y grows downwards, at({200, 205}, 125, 90) gives (200, 330), which is below the
  // centre.
  const double radians = degrees * kPi / 180.0;
  return {centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians)};
}

void colour(cairo_t* cr, unsigned rgb) {
  // Each byte becomes a component from 0 to 1, so 0xFFFFFF gives (1, 1, 1).
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Text centred on a point.
void label(cairo_t* cr, Point where, const std::string& text, double size, bool bold = false) {
  // This uses Cairo's toy font API, which resolves the family name through fontconfig. A font that
  // is missing falls back to another face rather than failing.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // move_to sets the text origin on the baseline. Subtracting the bearings puts the centre of the
  // inked box on `where`, whatever the glyphs' ascent.
  cairo_move_to(cr, where.x - extents.width / 2 - extents.x_bearing,
                where.y - extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void line(cairo_t* cr, Point from, Point to, double width) {
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  cairo_stroke(cr);
}

void dot(cairo_t* cr, Point where, double radius) {
  // cairo_arc joins a line from any current point, so the path is cleared first. Otherwise a stray
  // segment would be filled with the disc.
  cairo_new_path(cr);
  cairo_arc(cr, where.x, where.y, radius, 0, 2 * kPi);
  cairo_fill(cr);
}

// An arc from `from` to `to` degrees, turning the way from `from` to `to`,
// with an arrowhead at its end.
void arrow_arc(cairo_t* cr, Point centre, double radius, double from, double to, double width) {
  cairo_new_path(cr);
  cairo_set_line_width(cr, width);
  // cairo_arc sweeps with increasing angle, which is clockwise on screen, and cairo_arc_negative
  // sweeps the other way. The order of `from` and `to` therefore picks the direction.
  if (to > from)
    cairo_arc(cr, centre.x, centre.y, radius, from * kPi / 180.0, to * kPi / 180.0);
  else
    cairo_arc_negative(cr, centre.x, centre.y, radius, from * kPi / 180.0, to * kPi / 180.0);
  cairo_stroke(cr);
  // The arrowhead's base sits 7 degrees back along the arc and spreads 2.5 line widths to each
  // side. With width 3 that is 7.5 px inward and outward.
  const double back = to > from ? to - 7.0 : to + 7.0;
  const Point tip = at(centre, radius, to);
  const Point back_out = at(centre, radius + 2.5 * width, back);
  const Point back_in = at(centre, radius - 2.5 * width, back);
  cairo_move_to(cr, tip.x, tip.y);
  cairo_line_to(cr, back_out.x, back_out.y);
  cairo_line_to(cr, back_in.x, back_in.y);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void dial(cairo_t* cr, Point centre, double radius) {
  // This clears whatever path is open before drawing the face.
  cairo_new_path(cr);
  colour(cr, 0xF4F4EE);
  dot(cr, centre, radius);
  colour(cr, 0x9A9A96);
  cairo_set_line_width(cr, 1.5);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * kPi);
  cairo_stroke(cr);
  // This draws 24 ticks, one every 15 degrees. The 4 at multiples of 90 are 14 px long and the
  // others are 7 px.
  for (int degrees = 0; degrees < 360; degrees += 15)
    line(cr, at(centre, radius - (degrees % 90 == 0 ? 14 : 7), degrees), at(centre, radius, degrees), 1.2);
}

void convention(cairo_t* cr, Point centre) {
  const double radius = 125;
  colour(cr, 0x444444);
  label(cr, {centre.x, 28}, "Degrees clockwise from pointing right", 15, true);
  dial(cr, centre, radius);
  colour(cr, 0xB0B0AA);
  const double dashes[] = {4, 4};
  // line() strokes with the current dash, so the pattern must be reset afterwards or every later
  // stroke would be dashed.
  cairo_set_dash(cr, dashes, 2, 0);
  for (int degrees = 0; degrees < 360; degrees += 90) line(cr, centre, at(centre, radius, degrees), 1);
  cairo_set_dash(cr, nullptr, 0, 0);
  colour(cr, 0x222222);
  label(cr, at(centre, radius + 26, 0), "0", 15, true);
  label(cr, at(centre, radius + 18, 90), "90", 15, true);
  label(cr, at(centre, radius + 28, 180), "180", 15, true);
  // The escapes are the Unicode minus sign, used here and below in place of an ASCII hyphen.
  label(cr, at(centre, radius + 18, -90), "\u221290 (270)", 15, true);
  label(cr, at(centre, radius + 30, 45), "45", 13);
  label(cr, at(centre, radius + 34, -135), "\u2212135", 13);
  // Positive angles turn clockwise, because y grows downwards.
  colour(cr, 0x2A7DE1);
  arrow_arc(cr, centre, 58, 8, 78, 3);
  label(cr, at(centre, 82, 43), "+", 22, true);
  colour(cr, 0xC43C2C);
  // Since -78 < -8, this arc runs counter-clockwise, as the mirror of the blue one above.
  arrow_arc(cr, centre, 58, -8, -78, 3);
  label(cr, at(centre, 82, -43), "\u2212", 22, true);
  // A needle at 150 degrees: drawn pointing right, turned about its pivot.
  colour(cr, 0xE67820);
  line(cr, centre, at(centre, radius - 18, 150), 5);
  colour(cr, 0x333333);
  dot(cr, centre, 6);
  // The label sits at 163 degrees, off the 150-degree needle, so that it does not overlap it.
  label(cr, at(centre, radius - 48, 163), "150", 13, true);
  colour(cr, 0x555555);
  label(cr, {centre.x, centre.y + radius + 52}, "about the needle's position; y grows downwards", 13);
}

void fuel_scale(cairo_t* cr, Point centre) {
  const double radius = 125;
  colour(cr, 0x444444);
  label(cr, {centre.x, 28}, "A scale: the example's fuel gauge", 15, true);
  dial(cr, centre, radius);
  // The sweep, clockwise from the lowest value's angle.
  colour(cr, 0x2A7DE1);
  // Since 405 > 135, the arc sweeps 270 degrees clockwise and ends where 45 degrees would be
  // drawn.
  arrow_arc(cr, centre, radius - 26, 135, 405, 4);
  struct Mark {
    const char* value;
    double degrees;
    const char* angle;
  };
  // Each mark pairs a dial value with its angle. The angles rise with the values and pass 360,
  // matching the sweep drawn above.
  const Mark marks[] = {{"0", 135, "135"},  {"5", 170, "170"},  {"10", 205, "205"},
                        {"20", 270, "270"}, {"30", 335, "335"}, {"40", 405, "405"}};
  for (const Mark& mark : marks) {
    colour(cr, 0x222222);
    line(cr, at(centre, radius - 16, mark.degrees), at(centre, radius, mark.degrees), 3);
    label(cr, at(centre, radius - 52, mark.degrees), mark.value, 14, true);
    colour(cr, 0x2A7DE1);
    label(cr, at(centre, radius + 24, mark.degrees), mark.angle, 13);
  }
  colour(cr, 0x333333);
  dot(cr, centre, 6);
  colour(cr, 0x555555);
  label(cr, {centre.x, centre.y + radius + 40}, "gallons on the dial, degrees outside: the lowest value's",
        13);
  label(cr, {centre.x, centre.y + radius + 58}, "angle lies in (\u2212180, 180], the others run on from it",
        13);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: needle_angles OUT.png\n");
    return 2;
  }
  // RGB24 has no alpha, so the white paint below gives an opaque background.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  colour(cr, 0xFFFFFF);
  cairo_paint(cr);
  convention(cr, {200, 205});
  fuel_scale(cr, {600, 205});
  // The context is released before writing, and the status is kept so that the surface can be
  // freed before any error is reported.
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  // What Cairo and fontconfig keep for the process goes too.
  cairo_debug_reset_static_data();
  FcFini();
  // A write failure exits with the same code as a usage error, after the static data has already
  // been released.
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", argv[1], cairo_status_to_string(status));
    return 2;
  }
  return 0;
}
