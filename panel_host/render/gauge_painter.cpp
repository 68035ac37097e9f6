/*
 * Draws one gauge instance's elements and tracks which device pixels each change damages. paint()
 * draws a range of elements through Cairo, either onto a target or into one element's own picture.
 * Needles and strings are skipped there: needles are resampled with pixman in draw_needle_picture,
 * and strings are prepared by StringPicture. refresh() compares each element's look with the one
 * last drawn, records old and new areas as damage, and redraws pictures for elements from base_end
 * on. compose() then lays those pictures over a frame in element order. Every bitmap comes from
 * the shared BitmapSurfaces cache, and every picture is charged to its budget.
 */
#include "gauge_painter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/host_error.h"
#include "runtime/picture.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

constexpr double kPi = 3.14159265358979323846;

// At night, only elements flagged bright keep full light; all others are darkened.
bool is_dark(const ElementHeader& element, bool night) {
  return night && (element.image_flags & kImageBright) == 0;
}
bool is_transparent(const ElementHeader& element) {
  return (element.image_flags & kImageTransparent) != 0;
}
bool is_hidden(const ElementHeader& element) {
  return (element.image_flags & kImageHidden) != 0;
}

// fmod keeps the angle within one turn before it is converted: 400 becomes 40, and -30 stays -30.
double radians(double degrees) {
  return std::fmod(degrees, 360.0) * kPi / 180.0;
}

// The pixel grid's centres: pivots and positions name pixels, and a needle
// turns about the centre of its pivot pixel.
constexpr double kCentre = 0.5;

// Rows of a turned needle's picture sampled together.
constexpr int kNeedleBand = 8;

// The corners of `shown` (a box of a needle's bitmap) turned to `angle` about
// the needle's pivot, a pixel around it for the filter, in gauge pixels, in
// order around its edge.
struct Corner {
  double x, y;
};
// Each corner is taken relative to the pivot pixel's centre, turned by the angle (clockwise on
// screen for positive angles, since y runs down), and placed relative to the position's centre.
// With angle 0, pivot (2,3) and position (10,20), corner (-1,-1) lands at (7,16). The corners run
// round the box, so consecutive ones form its edges.
std::array<Corner, 4> needle_corners(const ElementHeader& element, BitmapBox shown, double angle) {
  const double turn = radians(angle);
  const double cosine = std::cos(turn), sine = std::sin(turn);
  const double left = shown.x - 1.0, top = shown.y - 1.0;
  const double right = shown.x + shown.width + 1.0, bottom = shown.y + shown.height + 1.0;
  std::array<Corner, 4> corners;
  int corner = 0;
  for (const auto& [u, v] : {std::pair{left, top}, {left, bottom}, {right, bottom}, {right, top}}) {
    const double du = u - element.pivot.x - kCentre, dv = v - element.pivot.y - kCentre;
    corners[corner++] = {element.position.x + kCentre + du * cosine - dv * sine,
                         element.position.y + kCentre + du * sine + dv * cosine};
  }
  return corners;
}

// The reach in gauge pixels (left, top, right, bottom) of `shown` of a
// needle's bitmap turned to `angle`.
std::array<double, 4> needle_reach(const ElementHeader& element, BitmapBox shown, double angle) {
  // The box starts inverted so that the first corner sets every side.
  std::array<double, 4> box = {1e300, 1e300, -1e300, -1e300};
  for (const Corner& corner : needle_corners(element, shown, angle)) {
    box[0] = std::min(box[0], corner.x);
    box[1] = std::min(box[1], corner.y);
    box[2] = std::max(box[2], corner.x);
    box[3] = std::max(box[3], corner.y);
  }
  return box;
}

// A reach in gauge pixels (left, top, right, bottom) in device pixels, a
// pixel more all round for the filter, within the gauge.
DeviceRect device_reach(const std::array<double, 4>& box, const GaugeView& view, BitmapSize gauge) {
  // Scales by the view size over the gauge size, widens by one device pixel, clips to the view,
  // floors the near edges and ceils the far ones. For a gauge 100 wide in a 200-pixel view at x
  // 50, a reach of 10.2 to 20.7 gives 69.4 to 92.4, which becomes x 69 and width 24.
  const double scale_x = static_cast<double>(view.width) / gauge.width;
  const double scale_y = static_cast<double>(view.height) / gauge.height;
  const double left = std::max(view.x + box[0] * scale_x - 1, static_cast<double>(view.x));
  const double top = std::max(view.y + box[1] * scale_y - 1, static_cast<double>(view.y));
  const double right = std::min(view.x + box[2] * scale_x + 1, static_cast<double>(view.x + view.width));
  const double bottom = std::min(view.y + box[3] * scale_y + 1, static_cast<double>(view.y + view.height));
  // Nothing left after clipping, or a NaN edge, yields an empty rect.
  if (!(right > left && bottom > top)) return {};
  DeviceRect rect;
  rect.x = static_cast<int>(std::floor(left));
  rect.y = static_cast<int>(std::floor(top));
  rect.width = static_cast<int>(std::ceil(right)) - rect.x;
  rect.height = static_cast<int>(std::ceil(bottom)) - rect.y;
  return rect;
}

std::string element_name(const GaugeInstance& instance, std::size_t index) {
  return instance.module().path() + ": gauge \"" + instance.gauge().name + "\": element " +
         std::to_string(index);
}

}  // namespace

// strings_ and pictures_ get one slot per element and are indexed like instance.elements(). A
// gauge without a usable root bitmap size is refused at once, with the bitmap check's reason.
GaugePainter::GaugePainter(GaugeInstance& instance, BitmapSurfaces& bitmaps, FontLibrary& fonts)
    : instance_(instance),
      bitmaps_(bitmaps),
      fonts_(fonts),
      strings_(instance.elements().size()),
      pictures_(instance.elements().size()) {
  const std::optional<BitmapSize> size = instance.size();
  if (!size) {
    const std::int32_t id = instance.root()->bitmap_id;
    throw HostError(instance.module().path() + ": gauge \"" + instance.gauge().name + "\": root bitmap " +
                    std::to_string(id) + " " + check_bitmap(instance.module().library(), id).problem);
  }
  size_ = *size;
  // Counts the unbroken run of static images and icons at the front of the element list, stopping
  // at the first element of any other kind.
  for (const ElementState& state : instance.elements()) {
    const ElementKind kind = state.element().kind;
    if (kind != ElementKind::StaticImage && kind != ElementKind::Icon) break;
    ++still_prefix_;
  }
}

// Clips to the view and maps gauge pixels onto it, so that elements are drawn in gauge coordinates
// with antialiasing off. Only elements first up to but not including last are drawn, and last is
// cut to the element count. Save and restore leave the target's state as it was found.
void GaugePainter::paint(cairo_t* target, const GaugeView& view, bool night, std::size_t first,
                         std::size_t last) {
  cairo_save(target);
  cairo_set_antialias(target, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(target, view.x, view.y, view.width, view.height);
  cairo_clip(target);
  cairo_translate(target, view.x, view.y);
  cairo_scale(target, static_cast<double>(view.width) / size_.width,
              static_cast<double>(view.height) / size_.height);
  const std::vector<ElementState>& elements = instance_.elements();
  for (std::size_t i = first; i < last && i < elements.size(); ++i) {
    const ElementState& state = elements[i];
    // An element with a missing bitmap, or one that is hidden, is skipped rather than thrown on.
    if (!shows(state)) continue;
    const bool dark = is_dark(state.element(), night);
    switch (state.element().kind) {
      case ElementKind::StaticImage:
        paint_bitmap(target, state, state.element().bitmap_id, state.element().position.x,
                     state.element().position.y, dark);
        break;
      case ElementKind::Icon:
        paint_bitmap(target, state, icon_picture(state), state.element().position.x,
                     state.element().position.y, dark);
        break;
      case ElementKind::Slider:
        paint_bitmap(target, state, state.element().bitmap_id,
                     state.element().position.x + state.placement.dx,
                     state.element().position.y + state.placement.dy, dark);
        break;
      case ElementKind::MovingImage:
        paint_moving_image(target, state, dark);
        break;
      case ElementKind::Sprite:
        paint_sprite(target, state, dark);
        break;
      case ElementKind::Needle:
      case ElementKind::String:
        // Drawn into pictures of their own (draw_needle_picture, prepare_string).
        break;
    }
  }
  cairo_restore(target);
}

// Fills exactly the bitmap's rectangle at (x, y), in gauge pixels, with bilinear sampling. The
// surface is fetched before the off-gauge test, so a refused bitmap throws even when it lies off
// the gauge.
void GaugePainter::paint_bitmap(cairo_t* cr, const ElementState& state, std::int32_t id, double x, double y,
                                bool dark) {
  const LoadedModule& module = instance_.module();
  cairo_surface_t* surface = bitmaps_.get(module, id, is_transparent(state.element()), dark);
  const BitmapSize size = bitmaps_.size(module, id);
  // Far off the gauge (a slider pushed by a huge number): nothing to draw.
  if (x >= size_.width || y >= size_.height || x + size.width <= 0 || y + size.height <= 0) return;
  cairo_set_source_surface(cr, surface, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, x, y, size.width, size.height);
  cairo_fill(cr);
}

// The strip is bitmap bitmap_id and its window is bitmap_id + 1. The strip, shifted by the
// placement, is filled only over the window's rectangle, and the window is then painted over it at
// the element position. With transparency set, the strip shows through the window's black.
void GaugePainter::paint_moving_image(cairo_t* cr, const ElementState& state, bool dark) {
  const ElementHeader& element = state.element();
  const LoadedModule& module = instance_.module();
  const bool transparent = is_transparent(element);
  cairo_surface_t* strip = bitmaps_.get(module, element.bitmap_id, transparent, dark);
  cairo_surface_t* window = bitmaps_.get(module, element.bitmap_id + 1, transparent, dark);
  const BitmapSize window_size = bitmaps_.size(module, element.bitmap_id + 1);
  const double x = element.position.x;
  const double y = element.position.y;
  // The strip shows only inside the window's rectangle.
  cairo_set_source_surface(cr, strip, x + state.placement.dx, y + state.placement.dy);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, x, y, window_size.width, window_size.height);
  cairo_fill(cr);
  cairo_set_source_surface(cr, window, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, x, y, window_size.width, window_size.height);
  cairo_fill(cr);
}

// A zero or non-finite texture scale draws nothing, and so does a mask with no lit pixels. The
// clip limits drawing to the mask's lit box.
void GaugePainter::paint_sprite(cairo_t* cr, const ElementState& state, bool dark) {
  const ElementHeader& element = state.element();
  const auto& sprite = element_as<SpriteElement>(&const_cast<ElementHeader&>(element));
  const double scale_x = sprite.texture_scale_x;
  const double scale_y = sprite.texture_scale_y;
  if (!std::isfinite(scale_x) || !std::isfinite(scale_y) || scale_x == 0.0 || scale_y == 0.0) return;
  const LoadedModule& module = instance_.module();
  cairo_surface_t* texture = bitmaps_.get(module, element.bitmap_id, is_transparent(element), dark);
  const BitmapMask& mask = bitmaps_.mask(module, element.bitmap_id + 1);
  if (mask.width == 0 || mask.height == 0) return;
  const double x = element.position.x;
  const double y = element.position.y;
  cairo_save(cr);
  cairo_rectangle(cr, x + mask.x, y + mask.y, mask.width, mask.height);
  cairo_clip(cr);
  cairo_matrix_t gauge_space;
  cairo_get_matrix(cr, &gauge_space);
  const double centre_x = element.pivot.x + kCentre;
  const double centre_y = element.pivot.y + kCentre;
  // Builds the texture's space: moved by the placement, turned about the pivot pixel's centre,
  // then scaled.
  cairo_translate(cr, x + centre_x + state.placement.dx, y + centre_y + state.placement.dy);
  cairo_rotate(cr, radians(state.placement.angle));
  cairo_scale(cr, scale_x, scale_y);
  cairo_translate(cr, -centre_x, -centre_y);
  // Cairo fixes the pattern in the user space current when the source is set. Restoring
  // gauge_space afterwards therefore turns only the texture, while the mask stays upright at the
  // element position.
  cairo_set_source_surface(cr, texture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_set_matrix(cr, &gauge_space);
  cairo_mask_surface(cr, mask.surface, x, y);
  cairo_restore(cr);
}

// The text runs to the first NUL within text_size, or to text_size, and missing text gives an
// empty view. The string's box is cut to the gauge, with negative widths counting as 0. If nothing
// is left, the picture is dropped, and the return says whether one existed so that its old area is
// damaged. Otherwise the clipped box goes to device pixels, widened outward. The box also carries
// the unclipped box's corner relative to that pixel-aligned corner, so text lands where it would
// unclipped. Errors are prefixed with the element's name.
bool GaugePainter::prepare_string(const ElementState& state, std::size_t index, const GaugeView& view,
                                  bool dark) {
  const ElementHeader& element = state.element();
  const auto& string = element_as<StringElement>(&const_cast<ElementHeader&>(element));
  const std::string_view text =
      state.text ? std::string_view(state.text.get(), strnlen(state.text.get(), state.text_size))
                 : std::string_view();
  const double scale_x = static_cast<double>(view.width) / size_.width;
  const double scale_y = static_cast<double>(view.height) / size_.height;
  // Only the part of the box on the gauge is drawn.
  const double box_left = element.position.x;
  const double box_top = element.position.y;
  const double left = std::max(box_left, 0.0);
  const double top = std::max(box_top, 0.0);
  const double right = std::min(box_left + std::max(0, string.box_width), static_cast<double>(size_.width));
  const double bottom = std::min(box_top + std::max(0, string.box_height), static_cast<double>(size_.height));
  if (right <= left || bottom <= top) {
    const bool had_picture = strings_[index].image() != nullptr;
    strings_[index] = StringPicture();
    return had_picture;
  }
  const int x = static_cast<int>(std::floor(view.x + left * scale_x));
  const int y = static_cast<int>(std::floor(view.y + top * scale_y));
  const DeviceBox box{x,
                      y,
                      static_cast<int>(std::ceil(view.x + right * scale_x)) - x,
                      static_cast<int>(std::ceil(view.y + bottom * scale_y)) - y,
                      view.x + box_left * scale_x - x,
                      view.y + box_top * scale_y - y,
                      scale_x,
                      scale_y};
  try {
    return strings_[index].prepare(fonts_, bitmaps_.budget(), string, text, box, dark);
  } catch (const HostError& error) {
    throw HostError(element_name(instance_, index) + ": " + error.what());
  }
}

// A hidden element never shows. Otherwise a string always shows, even when empty. Every other kind
// needs each bitmap it draws to be carried by the module. carries() does not decode, so a bitmap
// that is present but refused still throws later, from get().
bool GaugePainter::shows(const ElementState& state) {
  const ElementHeader& element = state.element();
  if (is_hidden(element)) return false;
  const LoadedModule& module = instance_.module();
  switch (element.kind) {
    case ElementKind::String:
      return true;
    case ElementKind::Icon:
      return bitmaps_.carries(module, icon_picture(state));
    case ElementKind::MovingImage:
    case ElementKind::Sprite:
      // The strip and its window, the texture and its mask.
      return bitmaps_.carries(module, element.bitmap_id) && bitmaps_.carries(module, element.bitmap_id + 1);
    default:
      return bitmaps_.carries(module, element.bitmap_id);
  }
}

// Gathers what changes an element's pixels apart from the view: the picture id, flags (transparent
// 1, dark 2, hidden 4), placement and position.
GaugePainter::ElementLook GaugePainter::look_of(const ElementState& state, bool night) const {
  const ElementHeader& element = state.element();
  ElementLook look;
  look.picture = element.kind == ElementKind::Icon ? icon_picture(state) : element.bitmap_id;
  look.flags = (is_transparent(element) ? 1u : 0u) | (is_dark(element, night) ? 2u : 0u) |
               (is_hidden(element) ? 4u : 0u);
  look.angle = state.placement.angle;
  look.dx = state.placement.dx;
  look.dy = state.placement.dy;
  look.x = element.position.x;
  look.y = element.position.y;
  return look;
}

// Doubles are compared by bit pattern, so an unchanging NaN counts as the same and is not redrawn
// on every refresh, while 0.0 and -0.0 count as different.
bool GaugePainter::ElementLook::same_as(const ElementLook& other) const {
  return picture == other.picture && flags == other.flags && x == other.x && y == other.y &&
         std::bit_cast<std::uint64_t>(angle) == std::bit_cast<std::uint64_t>(other.angle) &&
         std::bit_cast<std::uint64_t>(dx) == std::bit_cast<std::uint64_t>(other.dx) &&
         std::bit_cast<std::uint64_t>(dy) == std::bit_cast<std::uint64_t>(other.dy);
}

// Starts from the whole gauge, which a string keeps. Still images, icons and sliders become their
// bitmap moved by the placement. A moving image covers its window, a sprite its mask's lit box,
// and a needle its turned shown box, or nothing when no pixel of it shows. The result is converted
// to device pixels by device_reach.
DeviceRect GaugePainter::extent(const ElementState& state, const GaugeView& view) {
  const ElementHeader& element = state.element();
  const LoadedModule& module = instance_.module();
  // The element's reach in gauge pixels: left, top, right, bottom.
  std::array<double, 4> box = {0, 0, static_cast<double>(size_.width), static_cast<double>(size_.height)};
  const auto rectangle = [&box](double x, double y, double width, double height) {
    box[0] = x;
    box[1] = y;
    box[2] = x + width;
    box[3] = y + height;
  };
  switch (element.kind) {
    case ElementKind::StaticImage:
    case ElementKind::Icon:
    case ElementKind::Slider: {
      const std::int32_t id = element.kind == ElementKind::Icon ? icon_picture(state) : element.bitmap_id;
      const BitmapSize size = bitmaps_.size(module, id);
      rectangle(element.position.x + state.placement.dx, element.position.y + state.placement.dy, size.width,
                size.height);
      break;
    }
    case ElementKind::Needle: {
      const BitmapBox shown = needle_shown(element);
      if (shown.empty()) return {};
      box = needle_reach(element, shown, state.placement.angle);
      break;
    }
    case ElementKind::MovingImage: {
      const BitmapSize window = bitmaps_.size(module, element.bitmap_id + 1);
      rectangle(element.position.x, element.position.y, window.width, window.height);
      break;
    }
    case ElementKind::Sprite: {
      const BitmapMask& mask = bitmaps_.mask(module, element.bitmap_id + 1);
      rectangle(element.position.x + mask.x, element.position.y + mask.y, mask.width, mask.height);
      break;
    }
    case ElementKind::String:
      break;
  }
  return device_reach(box, view, size_);
}

// Only a transparent needle hides its black, so only then is the box cut to the non-black pixels;
// an opaque needle shows whole.
BitmapBox GaugePainter::needle_shown(const ElementHeader& element) {
  const LoadedModule& module = instance_.module();
  if (is_transparent(element)) return bitmaps_.shown_bounds(module, element.bitmap_id);
  const BitmapSize size = bitmaps_.size(module, element.bitmap_id);
  return {0, 0, size.width, size.height};
}

void GaugePainter::draw_needle_picture(const ElementState& state, const GaugeView& view, bool dark,
                                       ElementPicture& picture) {
  const ElementHeader& element = state.element();
  pixman_image_t* bitmap =
      bitmaps_.image(instance_.module(), element.bitmap_id, is_transparent(element), dark);
  // Device pixel d, from the top-left of the whole bitmap's reach (origin),
  // shows bitmap point
  //   pivot + c + turn(-angle) * scale^-1 * (d + origin - view - scale * (position + c)),
  // c the pixel centre; pixman samples at pixel centres as Cairo does. The
  // picture covers only what shows of the bitmap: its pixel p is d = p +
  // rect - origin, given as the source offset, so that it is sampled as
  // pictures of the whole bitmap always were (the fixed-point transform
  // rounds alike).
  const double scale_x = static_cast<double>(view.width) / size_.width;
  const double scale_y = static_cast<double>(view.height) / size_.height;
  const double turn = radians(state.placement.angle);
  const double cosine = std::cos(turn), sine = std::sin(turn);
  const BitmapSize whole = bitmaps_.size(instance_.module(), element.bitmap_id);
  // origin is where the turned reach of the whole bitmap starts, regardless of the shown box, so
  // the mapping stays the same whichever part is drawn.
  const DeviceRect origin = device_reach(
      needle_reach(element, {0, 0, whole.width, whole.height}, state.placement.angle), view, size_);
  const double shift_x = origin.x - view.x - scale_x * (element.position.x + kCentre);
  const double shift_y = origin.y - view.y - scale_y * (element.position.y + kCentre);
  // The picture's offset from origin becomes the source offset of every composite.
  const int from_x = picture.rect.x - origin.x, from_y = picture.rect.y - origin.y;
  pixman_f_transform to_bitmap;
  // turn(-angle) * scale^-1, then the shift before and the pivot after.
  const double a = cosine / scale_x, b = sine / scale_y, c = -sine / scale_x, d = cosine / scale_y;
  to_bitmap.m[0][0] = a;
  to_bitmap.m[0][1] = b;
  to_bitmap.m[0][2] = a * shift_x + b * shift_y + element.pivot.x + kCentre;
  to_bitmap.m[1][0] = c;
  to_bitmap.m[1][1] = d;
  to_bitmap.m[1][2] = c * shift_x + d * shift_y + element.pivot.y + kCentre;
  to_bitmap.m[2][0] = 0;
  to_bitmap.m[2][1] = 0;
  to_bitmap.m[2][2] = 1;
  // Previous spans are forgotten, and only the bands inked last time are zeroed rather than the
  // whole surface.
  picture.spans.clear();
  clear_inked(picture);
  pixman_transform transform;
  // A transform too large for pixman's fixed point empties the picture, and nothing is drawn.
  if (!pixman_transform_from_pixman_f_transform(&transform, &to_bitmap)) {
    picture.rect = {};
    return;
  }
  // Where the bitmap can show, in the picture's pixels: the turned
  // rectangle's corners.
  double corner_x[4], corner_y[4];
  int corner = 0;
  for (const Corner& turned : needle_corners(element, needle_shown(element), state.placement.angle)) {
    // Corners are converted from gauge pixels to the picture's own pixels.
    corner_x[corner] = scale_x * turned.x + view.x - picture.rect.x;
    corner_y[corner] = scale_y * turned.y + view.y - picture.rect.y;
    ++corner;
  }
  // The transform and filter are set on the shared cached bitmap image, and afterwards reset to
  // none and nearest, so other users of that image see it untransformed.
  pixman_image_set_transform(bitmap, &transform);
  pixman_image_set_filter(bitmap, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // The bitmap is sampled band by band, each only as wide as the turned
  // rectangle is within it: a slanted needle fills little of its box.
  for (int top = 0; top < picture.rect.height; top += kNeedleBand) {
    // For each band of up to kNeedleBand rows, the x range is the union of where the four edges
    // cross the band: each edge's ends clipped to the band rows, interpolated along the edge.
    const int bottom = std::min(top + kNeedleBand, picture.rect.height);
    double left = 1e300, right = -1e300;
    for (int edge = 0; edge < 4; ++edge) {
      const int from = edge, to = (edge + 1) % 4;
      const double x0 = corner_x[from], y0 = corner_y[from], x1 = corner_x[to], y1 = corner_y[to];
      const double low = std::max(std::min(y0, y1), static_cast<double>(top));
      const double high = std::min(std::max(y0, y1), static_cast<double>(bottom));
      if (low > high) continue;
      // A level edge has no single x for its y, so both of its ends are taken.
      if (y0 == y1) {
        left = std::min({left, x0, x1});
        right = std::max({right, x0, x1});
        continue;
      }
      for (const double y : {low, high}) {
        const double x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // If no edge meets the band, left is still 1e300, and the band is skipped.
    if (!(left <= right)) continue;
    // One extra column on each side allows for bilinear spill, clipped to the picture. Left 4.3
    // and right 9.8 give first 3 and end 11, a width of 8.
    const int first = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int end = std::min(picture.rect.width, static_cast<int>(std::ceil(right)) + 1);
    if (end <= first) continue;
    // SRC overwrites the whole span, transparent pixels included. spans record the band in device
    // pixels for damage, and inked records the same band in picture pixels for the next
    // clear_inked.
    pixman_image_composite32(PIXMAN_OP_SRC, bitmap, nullptr, picture.image.get(), from_x + first,
                             from_y + top, 0, 0, first, top, end - first, bottom - top);
    picture.spans.push_back({picture.rect.x + first, picture.rect.y + top, end - first, bottom - top});
    picture.inked.push_back({first, top, end - first, bottom - top});
  }
  pixman_image_set_transform(bitmap, nullptr);
  pixman_image_set_filter(bitmap, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // A needle that meets no band gets an empty rect, so compose skips it.
  if (picture.spans.empty()) picture.rect = {};
}

// Zeroes only the recorded bands, four bytes per pixel at the surface's stride, then forgets them.
// A needle picture writes nowhere else, so this keeps its surface all zero.
void GaugePainter::clear_inked(ElementPicture& picture) {
  cairo_surface_flush(picture.surface.get());
  unsigned char* data = cairo_image_surface_get_data(picture.surface.get());
  const int stride = cairo_image_surface_get_stride(picture.surface.get());
  for (const DeviceRect& band : picture.inked)
    for (int y = band.y; y < band.y + band.height; ++y)
      std::memset(data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(band.x) * 4, 0,
                  static_cast<std::size_t>(band.width) * 4);
  picture.inked.clear();
}

// The surface is reused while it is at least the rect's size. Otherwise the context and pixman
// view are dropped before the surface they point into, and the new surface starts cleared, so no
// inked bands are left over.
void GaugePainter::draw_picture(std::size_t index, const GaugeView& view, bool night) {
  ElementPicture& picture = pictures_[index];
  const ElementState& state = instance_.elements()[index];
  if (picture.rect.empty()) return;
  // The surface is kept while it is large enough.
  if (!picture.surface || cairo_image_surface_get_width(picture.surface.get()) < picture.rect.width ||
      cairo_image_surface_get_height(picture.surface.get()) < picture.rect.height) {
    picture.context.reset();
    picture.image.reset();
    picture.surface.reset();
    picture.surface = make_image_surface(bitmaps_.budget(), picture.rect.width, picture.rect.height,
                                         element_name(instance_, index) + "'s picture");
    picture.inked.clear();
    picture.image = pixman_view(picture.surface.get());
    picture.context.reset(cairo_create(picture.surface.get()));
  }
  if (state.element().kind == ElementKind::Needle) {
    draw_needle_picture(state, view, is_dark(state.element(), night), picture);
    return;
  }
  // Any kind other than a needle has its whole surface cleared and its one element repainted
  // through paint(), shifted so that the picture's top-left is device pixel (rect.x, rect.y).
  cairo_t* cr = picture.context.get();
  cairo_surface_flush(picture.surface.get());
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, -picture.rect.x, -picture.rect.y);
  paint(cr, view, night, index, index + 1);
  cairo_restore(cr);
  // Cairo errors stick to the context, so its status is read once, after drawing.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw HostError(std::string("drawing an element failed: ") + cairo_status_to_string(cairo_status(cr)));
  cairo_surface_flush(picture.surface.get());
}

namespace {

// Damage boxes are corner pairs (x1, y1, x2, y2), and an empty rect adds nothing.
void add_rect(DamageBoxes& boxes, const DeviceRect& rect) {
  if (!rect.empty()) boxes.push_back({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
}

// What a picture covers: its spans where it has them, else its rectangle.
void add_covered(DamageBoxes& region, const auto& picture) {
  if (picture.spans.empty()) {
    add_rect(region, picture.rect);
    return;
  }
  for (const DeviceRect& span : picture.spans) add_rect(region, span);
}

}  // namespace

// Marks every picture undrawn, so the next refresh recomputes and damages each one.
void GaugePainter::forget_pictures() {
  for (ElementPicture& picture : pictures_) picture.drawn = false;
}

// Walks every element once, in order. A string damages its old and new boxes when preparation
// reports a change or its box moves, and a hidden string loses its box. Any other element is
// skipped while its look is unchanged. Otherwise its old covered area is damaged and its new
// extent is worked out. Elements before base_end only add their rects to both damage lists, while
// later elements get a fresh picture whose spans are damaged.
void GaugePainter::refresh(const GaugeView& view, bool night, std::size_t base_end, DamageBoxes& damage,
                           DamageBoxes& base_damage) {
  // A moved or resized view changes every picture's device position, so all pictures are marked
  // undrawn.
  if (view.x != pictures_view_.x || view.y != pictures_view_.y || view.width != pictures_view_.width ||
      view.height != pictures_view_.height) {
    // Where the gauge was is damaged as well as where it is.
    if (pictures_view_.width > 0 && pictures_view_.height > 0) {
      const DeviceRect was{pictures_view_.x, pictures_view_.y, pictures_view_.width, pictures_view_.height};
      add_rect(damage, was);
      add_rect(base_damage, was);
    }
    forget_pictures();
    pictures_view_ = view;
  }
  const std::vector<ElementState>& elements = instance_.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementState& state = elements[i];
    ElementPicture& picture = pictures_[i];
    const bool in_base = i < base_end;
    if (state.element().kind == ElementKind::String) {
      // A string not yet drawn since the last forget always counts as changed.
      bool changed = !picture.drawn;
      if (is_hidden(state.element())) {
        changed = changed || !picture.rect.empty();
        if (changed) add_rect(damage, picture.rect);
        picture.rect = {};
      } else {
        changed = prepare_string(state, i, view, is_dark(state.element(), night)) || changed;
        const StringPicture& string = strings_[i];
        const DeviceRect now = string.image() != nullptr ? DeviceRect{string.box().x, string.box().y,
                                                                      string.box().width, string.box().height}
                                                         : DeviceRect{};
        if (changed || !(now == picture.rect)) {
          add_rect(damage, picture.rect);
          add_rect(damage, now);
        }
        picture.rect = now;
      }
      picture.drawn = true;
      continue;
    }
    const ElementLook look = look_of(state, night);
    // An unchanged look keeps its picture and adds no damage.
    if (picture.drawn && picture.look.same_as(look)) continue;
    add_covered(damage, picture);
    if (in_base) add_rect(base_damage, picture.rect);
    picture.look = look;
    picture.drawn = true;
    // An element that does not show gets an empty rect, so it damages nothing and compose skips
    // it.
    picture.rect = shows(state) ? extent(state, view) : DeviceRect{};
    picture.spans.clear();
    if (in_base) {
      add_rect(damage, picture.rect);
      add_rect(base_damage, picture.rect);
    } else {
      draw_picture(i, view, night);
      add_covered(damage, picture);
    }
  }
}

// Composites pictures from `first` to the end over the frame with OVER, in element order so that
// later elements sit on top; strings use their StringPicture's image. Only the region's bounding
// box is tested, and each picture's pixel (0,0) lands at its rect's corner.
void GaugePainter::compose(pixman_image_t* frame, std::size_t first, const pixman_region32_t* region) const {
  const pixman_box32_t* reach = pixman_region32_extents(const_cast<pixman_region32_t*>(region));
  const std::vector<ElementState>& elements = instance_.elements();
  for (std::size_t i = first; i < elements.size(); ++i) {
    const DeviceRect& rect = pictures_[i].rect;
    if (rect.empty() || rect.x >= reach->x2 || rect.y >= reach->y2 || rect.x + rect.width <= reach->x1 ||
        rect.y + rect.height <= reach->y1)
      continue;
    pixman_image_t* image =
        elements[i].element().kind == ElementKind::String ? strings_[i].image() : pictures_[i].image.get();
    if (image == nullptr) continue;
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, frame, 0, 0, 0, 0, rect.x, rect.y, rect.width,
                             rect.height);
  }
}

}  // namespace panel_host
