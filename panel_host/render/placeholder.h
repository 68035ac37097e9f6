// What stands in for a gauge that could not be loaded: a box at the gauge's
// place, crossed corner to corner, that says what it is.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cairo_handles.h"
#include "fonts.h"
#include "gauge_painter.h"

namespace panel_host {

struct PlaceholderLabel {
  std::string context;  // "Module!", said when there is room
  std::string name;     // the gauge, said at least
};

// "Module!Gauge" split after its first '!'.
PlaceholderLabel placeholder_label(const std::string& module_gauge);

// A label's lines and their font size in a box.
struct FittedLabel {
  std::vector<std::string> lines;
  double size = 0;
};

// The width of a text at font size 1.
using TextWidth = std::function<double(const std::string& text)>;

// The smallest font size a label is written at, in device pixels.
inline constexpr double kSmallestLabelSize = 6;

// Fits a label to a box of `width` x `height` device pixels whose lines are
// `line_height` high at size 1: the whole label, else the name alone, on one
// line as large as fits up to `largest`, else broken into lines after
// spaces, '!', '/', '\' and '_'; when even the name does not fit at the
// smallest size, it is cut short with "…" (U+2026).
FittedLabel fit_label(const PlaceholderLabel& label, double width, double height, double largest,
                      double line_height, const TextWidth& measure);

// The side of a placeholder whose gauge gives no size, drawn at (x, y):
// `side`, or less where that would reach into one of `boxes` that starts to
// the right of or below (x, y), or past the frame. Boxes the placeholder
// stands in by its position alone do not count.
int placeholder_side(int x, int y, int side, const std::vector<GaugeView>& boxes, int frame_width,
                     int frame_height);

void paint_placeholder(cairo_t* cr, const GaugeView& box, const PlaceholderLabel& label, FontLibrary& fonts);
void paint_placeholder(cairo_t* cr, const GaugeView& box, const std::string& module_gauge,
                       FontLibrary& fonts);

}  // namespace panel_host
