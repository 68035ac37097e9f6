/*
 * Keeps a text element drawn as an image surface the size of its device box. prepare compares the
 * element's colours, flags, text, dark mode and box with the last ones and redraws only on a
 * change. paint then draws the stored picture at the box's device position. redraw fills the
 * background, takes a font size from the box height, narrows a single line that is too wide, and
 * places each line by the alignment flags. The new surface is charged to the pixel budget.
 */
#include "string_picture.h"

#include <algorithm>
#include <cmath>

#include "bitmap_surfaces.h"
#include "text_fit.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

// The text buffer holds the Windows character set; Cairo wants UTF-8. Latin
// letters and signs (0xA0 and up) keep their code points, the rest of the
// upper half shows as '?', control characters as blanks.
void append_as_utf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters become blanks; this includes '\n' in single-line text, where the line is
    // not split.
    if (byte < 0x20) {
      out.push_back(' ');
    } else if (byte < 0x80) {
      out.push_back(c);
    } else if (byte >= 0xA0) {
      // Each byte from 0xA0 up becomes two UTF-8 bytes; for example, 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | byte >> 6));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    } else {
      // Bytes 0x80 to 0x9F have no matching code point here and show as '?'.
      out.push_back('?');
    }
  }
}

// Every field counts, so a move or rescale of the box alone forces a redraw.
bool same_box(const DeviceBox& a, const DeviceBox& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.offset_x == b.offset_x &&
         a.offset_y == b.offset_y && a.scale_x == b.scale_x && a.scale_y == b.scale_y;
}

// Pure black behind a transparent string lets the gauge show through.
bool back_shows(const StringElement& element) {
  // Only the low 24 bits are tested, so the top byte of the colour does not matter.
  return !((element.header.image_flags & kImageTransparent) != 0 && (element.back_colour & 0xFFFFFF) == 0);
}

}  // namespace

bool StringPicture::prepare(FontLibrary& fonts, PixelBudget& budget, const StringElement& element,
                            std::string_view text, const DeviceBox& box, bool dark) {
  const bool changed = !picture_ || text != text_ || element.fore_colour != fore_ ||
                       element.back_colour != back_ || element.format_flags != format_ ||
                       element.header.image_flags != image_flags_ || dark != dark_ || !same_box(box, box_);
  // Nothing changed, so the old picture and its pixman view stay as they are.
  if (!changed) return false;
  text_.assign(text);
  fore_ = element.fore_colour;
  back_ = element.back_colour;
  format_ = element.format_flags;
  image_flags_ = element.header.image_flags;
  dark_ = dark;
  box_ = box;
  redraw(fonts, budget, element, box, dark);
  cairo_surface_flush(picture_.get());
  // The pixman view is taken after the flush, so it sees the finished pixels.
  image_ = pixman_view(picture_.get());
  return true;
}

void StringPicture::paint(cairo_t* target) const {
  cairo_save(target);
  // The picture is already in device pixels, so the identity matrix places it at box_.x, box_.y.
  // Save and restore give the caller back its own matrix.
  cairo_identity_matrix(target);
  cairo_set_source_surface(target, picture_.get(), box_.x, box_.y);
  cairo_paint(target);
  cairo_restore(target);
}

void StringPicture::redraw(FontLibrary& fonts, PixelBudget& budget, const StringElement& element,
                           const DeviceBox& box, bool dark) {
  // Negative sizes count as 0, which leaves only the background to draw.
  const double box_width = std::max(0, element.box_width);
  const double box_height = std::max(0, element.box_height);
  image_.reset();
  picture_.reset();  // given back before the new one is charged
  // At least 1 × 1, so an empty box still gets a surface to paint.
  picture_ =
      make_image_surface(budget, std::max(1, box.width), std::max(1, box.height), "the text's picture");
  Context context(cairo_create(picture_.get()));
  cairo_t* cr = context.get();
  // From here on, drawing is in the element's own units, clipped to its box.
  cairo_translate(cr, box.offset_x, box.offset_y);
  cairo_scale(cr, box.scale_x, box.scale_y);
  cairo_rectangle(cr, 0, 0, box_width, box_height);
  cairo_clip(cr);
  if (back_shows(element)) {
    const Rgb back = colour_from_record(element.back_colour, dark);
    cairo_set_source_rgb(cr, back.red, back.green, back.blue);
    cairo_paint(cr);
  }
  if (text_.empty() || box_height <= 0) return;

  cairo_set_font_face(cr, fonts.face(element.font_face, element.font_weight));
  // The height of "8" at size 100 and the cell height go to text_fit::font_size. The result is
  // capped at 10000.
  cairo_set_font_size(cr, 100.0);
  cairo_text_extents_t eight;
  cairo_text_extents(cr, "8", &eight);
  const std::uint32_t flags = element.format_flags;
  const bool single_line = (flags & text_format::kSingleLine) != 0;
  // Each line is a cell as high as the box.
  double cell = box_height;
  double size = std::min(text_fit::font_size(cell, eight.height), 10000.0);
  // Also rejects a NaN size.
  if (!(size > 0)) return;
  cairo_set_font_size(cr, size);
  if (single_line) {
    // A single line wider than its box is narrowed to fit it, as a window
    // that shows a few characters is meant to show them all.
    std::string whole;
    append_as_utf8(whole, text_);
    cairo_text_extents_t whole_extents;
    cairo_text_extents(cr, whole.c_str(), &whole_extents);
    // Size and cell shrink together, so line spacing follows the text. For example, a 120-wide
    // line in an 80-wide box gets a factor of 0.667.
    if (whole_extents.x_advance > box_width && whole_extents.x_advance > 0) {
      const double narrowing = box_width / whole_extents.x_advance;
      size *= narrowing;
      cell *= narrowing;
      cairo_set_font_size(cr, size);
    }
  }
  const Rgb fore = colour_from_record(element.fore_colour, dark);
  cairo_set_source_rgb(cr, fore.red, fore.green, fore.blue);

  std::string_view rest = text_;
  int line_count = 1;
  // A trailing newline adds a last empty line.
  if (!single_line)
    for (char c : rest) line_count += c == '\n' ? 1 : 0;
  const double block = line_count * cell;
  double top = 0.0;
  // The block can be taller than the box, which makes `top` negative; the clip trims what falls
  // outside.
  if ((flags & text_format::kMiddle) != 0)
    top = (box_height - block) / 2.0;
  else if ((flags & text_format::kBottom) != 0)
    top = box_height - block;

  std::string line;
  for (int index = 0; index < line_count; ++index) {
    const std::size_t end = single_line ? std::string_view::npos : rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    // The '\r' of a CRLF line end is dropped.
    if (!single_line && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    line.clear();
    append_as_utf8(line, raw);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    cairo_text_extents_t text_extents;
    cairo_text_extents(cr, line.c_str(), &text_extents);
    double left = 0.0;
    if ((flags & text_format::kCentre) != 0)
      left = (box_width - text_extents.x_advance) / 2.0;
    else if ((flags & text_format::kRight) != 0)
      left = box_width - text_extents.x_advance;
    // Each baseline sits kBaseline of a cell below that line's cell top.
    cairo_move_to(cr, left, top + (index + text_fit::kBaseline) * cell);
    cairo_show_text(cr, line.c_str());
  }
}

}  // namespace panel_host
