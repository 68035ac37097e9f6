/*
 * Encodes a rectangle of a Cairo ARGB32 image surface as an 8-bit RGBA PNG held in memory, and
 * turns bytes into base64 text. encode_png drives libpng row by row. Each row of the region is
 * converted from Cairo's premultiplied pixels to straight RGBA in one reused buffer and handed to
 * libpng, whose output append_bytes collects in a string. A failure inside libpng unwinds by
 * longjmp to the setjmp in encode_png, which frees the libpng structs and throws HostError.
 */
#include "png_region.h"

#include <glib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "core/host_error.h"

namespace panel_host {
namespace {

// Fast over small: a region is sent once and replaced a frame later.
constexpr int kCompressionLevel = 1;

// libpng's write callback. The io pointer is the std::string given to png_set_write_fn, so each
// chunk libpng emits is appended in order.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  // No exception may cross libpng's frames: failures go through png_error.
  try {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

// Passed as the warning handler, so libpng warnings print nothing.
void ignore_message(png_structp, png_const_charp) {}

// One row of premultiplied ARGB32 as straight RGBA.
void straight_rgba(const std::uint32_t* from, int width, png_byte* to) {
  for (int x = 0; x < width; ++x, to += 4) {
    const std::uint32_t pixel = from[x];
    const std::uint32_t alpha = pixel >> 24;
    std::uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    // Unpremultiplies with rounding. Alpha 255 needs no change, and alpha 0 must not be divided
    // by. Example: alpha 128 with premultiplied red 64 gives (64·255 + 64) / 128 = 128.
    if (alpha != 0xFF && alpha != 0) {
      red = (red * 255 + alpha / 2) / alpha;
      green = (green * 255 + alpha / 2) / alpha;
      blue = (blue * 255 + alpha / 2) / alpha;
    }
    to[0] = static_cast<png_byte>(red);
    to[1] = static_cast<png_byte>(green);
    to[2] = static_cast<png_byte>(blue);
    to[3] = static_cast<png_byte>(alpha);
  }
}

}  // namespace

std::string encode_png(cairo_surface_t* frame, const FrameRegion& region) {
  cairo_surface_flush(frame);
  if (cairo_image_surface_get_format(frame) != CAIRO_FORMAT_ARGB32)
    throw HostError("encoding a frame as PNG failed: the frame is not ARGB32");
  const int stride = cairo_image_surface_get_stride(frame);
  const unsigned char* data = cairo_image_surface_get_data(frame);
  std::string bytes;
  std::vector<png_byte> row(static_cast<std::size_t>(region.width) * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_message);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // This branch handles a failed info-struct allocation. It also runs when a later libpng call
  // fails through png_error and setjmp returns a second time, nonzero.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw HostError("encoding a frame as PNG failed (out of memory)");
  }
  png_set_write_fn(png, &bytes, append_bytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(region.width), static_cast<png_uint_32>(region.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  // Rows are read from region.y down and columns from region.x, stepping by the surface stride,
  // since rows may be padded past width × 4 bytes.
  for (int y = region.y; y < region.y + region.height; ++y) {
    const auto* pixels =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + region.x;
    straight_rgba(pixels, region.width, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string base64(std::string_view bytes) {
  // g_base64_encode returns a newly allocated string. The unique_ptr frees it with g_free once its
  // text has been copied into the returned std::string.
  const std::unique_ptr<gchar, decltype(&g_free)> text(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
  return text.get();
}

}  // namespace panel_host
