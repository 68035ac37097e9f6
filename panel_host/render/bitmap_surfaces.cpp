/*
 * Turns module bitmaps and BMP files into Cairo image surfaces and pixman views, and charges every
 * pixel buffer to a PixelBudget. BitmapSurfaces keeps one Entry per module address and bitmap id.
 * entry() decodes the bitmap once, and get(), image(), mask() and shown_bounds() each build their
 * result from the stored pixels on first request and keep it in that Entry. Pure black is the key
 * throughout: transparent surfaces zero it, masks open everywhere else, and the shown bounds
 * enclose the rest. image() calls get() first, because its pixman view wraps that surface's
 * memory.
 */
#include "bitmap_surfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/host_error.h"
#include "gauge_kit/platform.h"
#include "platform/input_files.h"

namespace panel_host {
namespace {

// Reads pixel (x, y) from the packed three-byte rows of `pixels`. Callers keep x and y inside
// width and height; they are not checked here.
bool is_black(const DecodedBitmap& pixels, int x, int y) {
  const std::uint8_t* rgb =
      pixels.rgb.data() +
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) + static_cast<std::size_t>(x)) *
          3;
  return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
}

// Packs an opaque 0xAARRGGBB pixel with each channel scaled by `level` and rounded to nearest. For
// example, 200 * 0.22 + 0.5 = 44.5, which truncates to 44. Alpha is always 0xFF, so the
// premultiplied and plain forms are the same.
std::uint32_t argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double level) {
  const auto scale = [level](std::uint8_t channel) {
    return static_cast<std::uint32_t>(static_cast<double>(channel) * level + 0.5);
  };
  return 0xFF000000u | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

// Cairo keeps premultiplied 32-bit pixels; transparent ones are all zero.
Surface surface_from_rgb(const DecodedBitmap& pixels, bool transparent, bool dark, PixelBudget& budget,
                         const std::string& what) {
  Surface surface = make_image_surface(budget, pixels.width, pixels.height, what);
  // Flushing before writing the data directly, and marking it dirty afterwards, keeps Cairo from
  // holding pending drawing or stale copies of these pixels.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const double level = dark ? kNightLevel : 1.0;
  for (int y = 0; y < pixels.height; ++y) {
    // Destination rows lie `stride` bytes apart, and stride may exceed width * 4. Source rows are
    // packed at width * 3 bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* rgb =
        pixels.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) * 3;
    for (int x = 0; x < pixels.width; ++x, rgb += 3) {
      const bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
      // Black becomes the all-zero transparent pixel only when `transparent` is set. Otherwise
      // black is drawn opaque like any other colour, darkened or not.
      row[x] = transparent && black ? 0u : argb(rgb[0], rgb[1], rgb[2], level);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Decodes a whole BMP file, its pixels charged to `budget` before decoding
// (three bytes a pixel, as the checked header says). Errors read
// "WHAT<separator>what is wrong".
DecodedBitmap decode_charged(std::span<const std::uint8_t> file, PixelBudget& budget, const std::string& what,
                             const char* separator, PixelCharge& charge) {
  // check_bmp reads only the header, so the budget is charged for width * height * 3 bytes before
  // decode_bmp allocates them. A refused header throws before anything is charged.
  const BmpCheck check = check_bmp(file);
  if (!check.size) throw HostError(what + separator + check.problem);
  // The charge is stored in the caller's `charge`, so it stays held for as long as the caller
  // keeps it. A 100 x 40 bitmap charges 12000 bytes.
  charge = PixelCharge(
      budget, static_cast<std::size_t>(check.size->width) * static_cast<std::size_t>(check.size->height) * 3,
      what);
  try {
    return decode_bmp(file);
  } catch (const HostError& error) {
    throw HostError(what + separator + error.what());
  }
}

std::string bitmap_name(const LoadedModule& module, std::int32_t id) {
  return module.path() + ": bitmap " + std::to_string(id);
}

}  // namespace

// This overload takes no budget and charges nothing. Cairo reports failure through the surface's
// status rather than a null pointer, so the status is what gets checked.
Surface make_image_surface(int width, int height, cairo_format_t format) {
  Surface surface(cairo_image_surface_create(format, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw HostError("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                    " picture: " + cairo_status_to_string(cairo_surface_status(surface.get())));
  return surface;
}

// Wraps the surface's own pixels, size and stride without copying. The view is therefore valid
// only while the surface lives, and it sees later drawing on the surface. The flush makes pending
// Cairo drawing visible first.
PixmanImage pixman_view(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  PixmanImage image(pixman_image_create_bits(
      PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
      reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
      cairo_image_surface_get_stride(surface)));
  if (!image) throw HostError("cannot make a pixman image");
  return image;
}

// Red sits in the low byte. For 0x0000FF80, red is 128/255, green is 1.0 and blue is 0, and at
// night each of these is multiplied by 0.22.
Rgb colour_from_record(std::uint32_t colour, bool dark) {
  const double level = (dark ? kNightLevel : 1.0) / 255.0;
  return {static_cast<double>(colour & 0xFF) * level, static_cast<double>(colour >> 8 & 0xFF) * level,
          static_cast<double>(colour >> 16 & 0xFF) * level};
}

// Looks the bitmap up by module address and id. On a miss it fetches the file bytes, treats an
// empty result as missing, and decodes with the budget charged. The map slot is created only after
// decoding succeeds, so a throw leaves no half-filled Entry behind for a later call to find.
BitmapSurfaces::Entry& BitmapSurfaces::entry(const LoadedModule& module, std::int32_t id) {
  const auto key = std::make_pair(&module, id);
  if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
  const std::string name = bitmap_name(module, id);
  const std::vector<std::uint8_t> file = bitmap_file_bytes(module.library(), id);
  if (file.empty()) throw HostError(name + " is missing");
  PixelCharge charge;
  DecodedBitmap pixels = decode_charged(file, budget_, name, " ", charge);
  Entry& created = entries_[key];
  created.pixels = std::move(pixels);
  created.pixels_charge = std::move(charge);
  return created;
}

// A decoded entry answers yes at once. Otherwise the platform lookup's answer (whether the size is
// nonzero) is remembered in carried_, a no included, so each pair is looked up only once. Nothing
// is decoded here.
bool BitmapSurfaces::carries(const LoadedModule& module, std::int32_t id) {
  const auto key = std::make_pair(&module, id);
  if (entries_.contains(key)) return true;
  const auto known = carried_.find(key);
  if (known != carried_.end()) return known->second;
  return carried_[key] = gauge_platform::find_bitmap(module.library(), id).size > 0;
}

// The four variants share one decoded Entry, in slot transparent + 2 * dark, so a dark transparent
// bitmap uses slot 3. Each variant is built on first use and owned by the Entry, so the returned
// pointer lasts until clear().
cairo_surface_t* BitmapSurfaces::get(const LoadedModule& module, std::int32_t id, bool transparent,
                                     bool dark) {
  Entry& found = entry(module, id);
  Surface& variant = found.variants[(transparent ? 1 : 0) + (dark ? 2 : 0)];
  if (!variant) variant = surface_from_rgb(found.pixels, transparent, dark, budget_, bitmap_name(module, id));
  return variant.get();
}

// get() runs first so that the variant surface exists. entry() then finds the same, already cached
// Entry, and the view is built once over that surface's pixels.
pixman_image_t* BitmapSurfaces::image(const LoadedModule& module, std::int32_t id, bool transparent,
                                      bool dark) {
  cairo_surface_t* surface = get(module, id, transparent, dark);
  PixmanImage& image = entry(module, id).images[(transparent ? 1 : 0) + (dark ? 2 : 0)];
  if (!image) image = pixman_view(surface);
  return image.get();
}

BitmapSize BitmapSurfaces::size(const LoadedModule& module, std::int32_t id) {
  const Entry& found = entry(module, id);
  return {found.pixels.width, found.pixels.height};
}

// A set mask_surface marks the mask as already built. The A8 mask holds one byte a pixel: 0 on
// black and 0xFF elsewhere. Its box comes from shown_bounds, so an all-black bitmap gets a box of
// zero width and height.
const BitmapMask& BitmapSurfaces::mask(const LoadedModule& module, std::int32_t id) {
  Entry& found = entry(module, id);
  if (found.mask_surface) return found.mask;
  const DecodedBitmap& pixels = found.pixels;
  found.mask_surface = make_image_surface(budget_, pixels.width, pixels.height,
                                          bitmap_name(module, id) + " as a mask", CAIRO_FORMAT_A8);
  cairo_surface_flush(found.mask_surface.get());
  unsigned char* data = cairo_image_surface_get_data(found.mask_surface.get());
  const int stride = cairo_image_surface_get_stride(found.mask_surface.get());
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      data[static_cast<std::ptrdiff_t>(y) * stride + x] = is_black(pixels, x, y) ? 0x00 : 0xFF;
  cairo_surface_mark_dirty(found.mask_surface.get());
  const BitmapBox shown = shown_bounds(module, id);
  found.mask = {found.mask_surface.get(), shown.x, shown.y, shown.width, shown.height};
  return found.mask;
}

// Scans every pixel once and caches the result, an empty box included. The sides start inverted,
// so the first lit pixel sets all of them. A 10 x 10 bitmap lit only at (3,4) and (6,7) gives x 3,
// y 4, width 4 and height 4.
BitmapBox BitmapSurfaces::shown_bounds(const LoadedModule& module, std::int32_t id) {
  Entry& found = entry(module, id);
  if (found.shown) return *found.shown;
  const DecodedBitmap& pixels = found.pixels;
  int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if (!is_black(pixels, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // If right is still -1, no pixel was lit, and the box is left all zeros so that empty() holds.
  found.shown = right < 0 ? BitmapBox{} : BitmapBox{left, top, right - left + 1, bottom - top + 1};
  return *found.shown;
}

// `charge` ends with this call. The surface built from the pixels is charged separately inside
// surface_from_rgb.
Surface surface_from_bmp(std::span<const std::uint8_t> file, PixelBudget& budget, const std::string& what) {
  PixelCharge charge;
  const DecodedBitmap pixels = decode_charged(file, budget, what, ": ", charge);
  return surface_from_rgb(pixels, false, false, budget, what);
}

// The file is read whole and refused beyond kLargestBmpFileBytes. Errors are prefixed with the
// path and ": ".
Surface load_bmp_file(const std::string& path, PixelBudget& budget) {
  return surface_from_bmp(read_regular_file(path, kLargestBmpFileBytes), budget, path);
}

// Paints the source into a new charged surface, then paints black at alpha 1 - kNightLevel with
// ATOP, which lands only where the copy already has alpha. Opaque pixels keep 0.22 of their light,
// and transparent ones stay transparent.
Surface darkened_copy(cairo_surface_t* source, PixelBudget& budget, const std::string& what) {
  const int width = cairo_image_surface_get_width(source);
  const int height = cairo_image_surface_get_height(source);
  Surface copy = make_image_surface(budget, width, height, what);
  Context context(cairo_create(copy.get()));
  cairo_set_source_surface(context.get(), source, 0, 0);
  cairo_paint(context.get());
  cairo_set_source_rgba(context.get(), 0, 0, 0, 1.0 - kNightLevel);
  cairo_set_operator(context.get(), CAIRO_OPERATOR_ATOP);
  cairo_paint(context.get());
  return copy;
}

}  // namespace panel_host
