/*
 * Sizes and draws the placeholder boxes that stand in for gauges that cannot be drawn. A
 * module!gauge name is split into context and name. The label is fitted to the box at the largest
 * size that works, on one line or wrapped at break characters, with an ellipsized name at the
 * smallest size as the last resort. placeholder_side keeps an unsized box from running into
 * others. paint_placeholder draws the box, its cross, and the label band.
 */
#include "placeholder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace panel_host {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The text in pieces, each ending where a line may break.
std::vector<std::string> pieces_of(const std::string& text) {
  // Each break character stays at the end of its piece: "a!b c" gives "a!", "b ", "c". Empty text
  // gives no pieces.
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    pieces.back().push_back(c);
    if (c == ' ' || c == '!' || c == '/' || c == '\\' || c == '_') pieces.emplace_back();
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

std::string without_trailing_spaces(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The pieces in lines no wider than `width` (at size 1); nothing when a piece
// alone is wider.
std::optional<std::vector<std::string>> wrapped(const std::vector<std::string>& pieces, double width,
                                                const TextWidth& measure) {
  // Lines are filled greedily, and trailing spaces do not count towards a line's width.
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) {
    if (!lines.empty() && measure(without_trailing_spaces(lines.back() + piece)) <= width) {
      lines.back() += piece;
      continue;
    }
    if (measure(without_trailing_spaces(piece)) > width) return std::nullopt;
    lines.push_back(piece);
  }
  for (std::string& line : lines) line = without_trailing_spaces(line);
  return lines;
}

// `text` cut short with an ellipsis to be no wider than `width`, at a UTF-8
// character's boundary.
std::string ellipsized(std::string text, double width, const TextWidth& measure) {
  if (measure(text) <= width) return text;
  while (!text.empty()) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    if (measure(text + kEllipsis) <= width) break;
  }
  return text + kEllipsis;
}

}  // namespace

PlaceholderLabel placeholder_label(const std::string& module_gauge) {
  // "mod!gauge" gives context "mod!" and name "gauge"; with no '!' the context is empty.
  const std::size_t bang = module_gauge.find('!');
  if (bang == std::string::npos) return {"", module_gauge};
  return {module_gauge.substr(0, bang + 1), module_gauge.substr(bang + 1)};
}

FittedLabel fit_label(const PlaceholderLabel& label, double width, double height, double largest,
                      double line_height, const TextWidth& measure) {
  // The full text is tried first, then the name alone. Widths are measured at size 1, so width 120
  // over a text measuring 10 gives size 12, if 12 line heights fit in the height.
  for (const std::string& text : {label.context + label.name, label.name}) {
    if (text.empty()) continue;
    // One line, as large as fits; else lines, as large as they fit.
    if (const double size = std::min(largest, width / measure(text));
        size >= kSmallestLabelSize && line_height * size <= height)
      return {{text}, size};
    const std::vector<std::string> pieces = pieces_of(text);
    // Wrapping steps the size down by 0.5 from largest until the lines fit both ways.
    for (double size = largest; size >= kSmallestLabelSize; size -= 0.5)
      if (const auto lines = wrapped(pieces, width / size, measure);
          lines && static_cast<double>(lines->size()) * line_height * size <= height)
        return {*lines, size};
  }
  // The name at the smallest size, each piece and the last line that fits cut short.
  const double size = kSmallestLabelSize;
  const double room = width / size;
  std::vector<std::string> pieces;
  // Each piece is cut to the room first, so wrapping normally succeeds; the single-ellipsis line
  // covers the case where it does not.
  for (const std::string& piece : pieces_of(label.name)) pieces.push_back(ellipsized(piece, room, measure));
  std::vector<std::string> lines =
      wrapped(pieces, room, measure).value_or(std::vector<std::string>{kEllipsis});
  // At least one line is kept, even when the height holds less than one.
  const auto most = static_cast<std::size_t>(std::max(1.0, std::floor(height / (line_height * size))));
  if (lines.size() > most) {
    lines.resize(most);
    lines.back() = ellipsized(lines.back() + kEllipsis, room, measure);
  }
  return {lines, size};
}

// The corner is used only to clip to the frame when it lies inside it. A box that overlaps shrinks
// the side to its larger gap: a corner at (0, 0) with a box at (30, 60) gives max(30, 60) = 60.
int placeholder_side(int x, int y, int side, const std::vector<GaugeView>& boxes, int frame_width,
                     int frame_height) {
  if (x < frame_width) side = std::min(side, frame_width - x);
  if (y < frame_height) side = std::min(side, frame_height - y);
  for (const GaugeView& box : boxes) {
    if (box.width <= 0 || box.height <= 0) continue;
    // For a box with x at or left of the corner but below it, box.x - x is at most 0, so max picks
    // the vertical gap.
    if (box.x <= x && box.y <= y) continue;  // it holds the placeholder's corner, or lies left and above
    const bool overlaps =
        box.x < x + side && x < box.x + box.width && box.y < y + side && y < box.y + box.height;
    if (overlaps) side = std::max(box.x - x, box.y - y);
  }
  return std::max(side, 1);
}

void paint_placeholder(cairo_t* cr, const GaugeView& box, const PlaceholderLabel& label, FontLibrary& fonts) {
  const double x = box.x, y = box.y, width = box.width, height = box.height;
  // The line width is a sixtieth of the shorter side, between 1 and 4: a 120 x 90 box gets 1.5.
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

  // The name on a dark band across the middle.
  cairo_set_font_face(cr, fonts.face("Arial", 700));
  // Metrics taken at size 100 and divided by 100 give the size-1 values that fit_label expects.
  cairo_set_font_size(cr, 100);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double line_height = (font.ascent + font.descent) / 100;
  const TextWidth measure = [cr](const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance / 100;
  };
  const double margin = 2 * line + 2;
  // Up to a size that suits the box: an eighth of its height, within 8 ... 24.
  const FittedLabel fitted =
      fit_label({display_text(label.context), display_text(label.name)}, std::max(0.0, width - 2 * margin),
                std::max(0.0, height - 2 * margin), std::clamp(height / 8, 8.0, 24.0), line_height, measure);
  cairo_set_font_size(cr, fitted.size);
  // Read again at the chosen size, because hinting makes the metrics differ from a simple scaling
  // of those at size 100.
  cairo_font_extents(cr, &font);  // at the size written, hinted
  const double text_height = font.ascent + font.descent;
  const double band = text_height * static_cast<double>(fitted.lines.size()) + 2 * line;
  const double top = y + (height - band) / 2;
  cairo_rectangle(cr, x + line, top, width - 2 * line, band);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, fitted.lines[i].c_str(), &extents);
    // Each line is centred on its own advance and set on the baseline of its row inside the band.
    cairo_move_to(cr, x + (width - extents.x_advance) / 2,
                  top + line + text_height * static_cast<double>(i) + font.ascent);
    cairo_show_text(cr, fitted.lines[i].c_str());
  }
  cairo_restore(cr);
}

// Splits the name at its first '!' and draws it as above.
void paint_placeholder(cairo_t* cr, const GaugeView& box, const std::string& module_gauge,
                       FontLibrary& fonts) {
  paint_placeholder(cr, box, placeholder_label(module_gauge), fonts);
}

}  // namespace panel_host
