/*
 * Encodes a Cairo ARGB32 image surface, or a region of it, as PNG bytes. encode_surface checks the
 * surface and region, scans the region for any pixel that is not fully opaque, converts every row
 * into one packed buffer (RGB or straight RGBA) and hands it to stb_image_write. The macros before
 * the stb include send its zlib compression and CRC to libdeflate, with one compressor per thread.
 * write_png, encode_png and write_png_file wrap that encoding for an open file, a string, and a
 * path or standard output.
 */
#include "png_writer.h"

#include <libdeflate.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/host_error.h"
#include "straight_rgba.h"

// stb_image_write lays the picture out as PNG (rows, their filter, chunks);
// libdeflate compresses it, several times faster than zlib at its fastest.
namespace {

// One compressor a thread: a compressor is not to be shared while in use.
libdeflate_compressor* png_compressor() {
  constexpr int kLevel = 1;
  // Built once per thread and freed when that thread ends; if the allocation fails, the pointer
  // stays null for the rest of that thread and every PNG it encodes fails as out of memory.
  thread_local const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(kLevel), libdeflate_free_compressor);
  return compressor.get();
}

// The zlib stream of a PNG's filtered rows, in memory from malloc as
// stb_image_write frees it; null when out of memory.
unsigned char* png_zlib_stream(unsigned char* data, int length, int* out_length, int /*quality*/) {
  libdeflate_compressor* compressor = png_compressor();
  if (compressor == nullptr) return nullptr;
  // The bound is libdeflate's worst case for this input, so the buffer should always be large
  // enough; a result of 0 below still means the stream did not fit, and the buffer is freed.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, static_cast<std::size_t>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  if (out == nullptr) return nullptr;
  const std::size_t written =
      libdeflate_zlib_compress(compressor, data, static_cast<std::size_t>(length), out, bound);
  if (written == 0) {
    std::free(out);
    return nullptr;
  }
  *out_length = static_cast<int>(written);
  return out;
}

}  // namespace

// These must come before the implementation is included so stb uses them. STATIC keeps stb's
// functions local to this file, and NO_STDIO leaves only the in-memory writer, which is the only
// one used here. The quality argument stb passes is ignored.
#define STBIW_ZLIB_COMPRESS png_zlib_stream
#define STBIW_CRC32(buffer, length) \
  static_cast<unsigned int>(libdeflate_crc32(0, buffer, static_cast<std::size_t>(length)))
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace panel_host {
namespace {

// Every row with the SUB filter: fast, and as small as any for these
// pictures. Set once, before any thread writes.
[[maybe_unused]] const bool kSubFilterSet = (stbi_write_force_png_filter = 1, true);

// Cairo's ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so one shift
// reads it on any byte order. The scan stops at the first pixel that is not fully opaque.
bool is_opaque(const unsigned char* data, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x)
      if (row[x] >> 24 != 0xFF) return false;
  }
  return true;
}

// One row of premultiplied ARGB as RGB or straight RGBA bytes.
void convert_row(const std::uint32_t* row, int width, bool opaque, unsigned char* out) {
  // With alpha at 255 the premultiplied channels equal the straight ones, so opaque rows just drop
  // alpha and keep R, G, B in that order.
  if (!opaque) return write_straight_rgba(row, width, out);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = row[x];
    *out++ = static_cast<unsigned char>(pixel >> 16 & 0xFF);
    *out++ = static_cast<unsigned char>(pixel >> 8 & 0xFF);
    *out++ = static_cast<unsigned char>(pixel & 0xFF);
  }
}

// stb allocates the PNG with malloc, so the smart pointer releases it with free.
struct FreeBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using PngBytes = std::unique_ptr<unsigned char[], FreeBytes>;

// The PNG of `rect` of an ARGB32 image surface: RGB when it is opaque, else
// straight RGBA.
PngBytes encode_surface(cairo_surface_t* surface, const DeviceRect& rect, const std::string& name,
                        int& length) {
  // Drawing may still be pending; flushing makes the surface's memory current before its data is
  // read.
  cairo_surface_flush(surface);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    throw HostError(name + ": cannot be written: not an ARGB picture");
  const int stride = cairo_image_surface_get_stride(surface);
  // The region must be non-empty and lie wholly inside the surface. The pointer arithmetic below
  // relies on this check.
  if (rect.empty() || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > cairo_image_surface_get_width(surface) ||
      rect.y + rect.height > cairo_image_surface_get_height(surface))
    throw HostError(name + ": cannot be written: the region is not within the picture");
  // This is the region's top-left pixel, at 4 bytes per pixel. Each row still advances by the
  // surface's stride.
  const unsigned char* data = cairo_image_surface_get_data(surface) +
                              static_cast<std::ptrdiff_t>(rect.y) * stride +
                              static_cast<std::ptrdiff_t>(rect.x) * 4;
  const bool opaque = is_opaque(data, rect.width, rect.height, stride);
  const int channels = opaque ? 3 : 4;
  // The output rows are packed with no padding. For example, a 100-pixel-wide opaque region gives
  // 300 bytes per row, and a non-opaque one gives 400.
  const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(channels);
  std::vector<unsigned char> rows(row_bytes * static_cast<std::size_t>(rect.height));
  for (int y = 0; y < rect.height; ++y)
    convert_row(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride),
                rect.width, opaque, rows.data() + row_bytes * static_cast<std::size_t>(y));
  // The packed row size is passed as stb's stride. stb stores the PNG's byte count in `length`,
  // and the bytes are valid only while `png` lives.
  PngBytes png(stbi_write_png_to_mem(rows.data(), static_cast<int>(row_bytes), rect.width, rect.height,
                                     channels, &length));
  if (!png) throw HostError(name + ": cannot be written: out of memory");
  return png;
}

DeviceRect whole(cairo_surface_t* surface) {
  return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

}  // namespace

void write_png(cairo_surface_t* surface, std::FILE* file, const std::string& name) {
  int length = 0;
  const PngBytes png = encode_surface(surface, whole(surface), name, length);
  // errno is cleared first, so a short write or failed flush that sets no errno is reported as EIO
  // rather than as an older error.
  errno = 0;
  if (std::fwrite(png.get(), 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length) ||
      std::fflush(file) != 0)
    throw HostError(name + ": cannot be written: " + std::strerror(errno != 0 ? errno : EIO));
}

std::string encode_png(cairo_surface_t* surface, const DeviceRect& rect) {
  int length = 0;
  const PngBytes png = encode_surface(surface, rect, "the frame's PNG", length);
  return {reinterpret_cast<const char*>(png.get()), static_cast<std::size_t>(length)};
}

void write_png_file(cairo_surface_t* surface, const std::string& path) {
  // The writer's own flush already covers standard output. This second flush keeps the same error
  // rule outside write_png.
  if (path == "-") {
    write_png(surface, stdout, "standard output");
    if (std::fflush(stdout) != 0)
      throw HostError(std::string("standard output: cannot be written: ") + std::strerror(errno));
    return;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw HostError(path + ": cannot be written: " + std::strerror(errno));
  // If encoding or writing throws, the file is closed before the error travels on; a partly
  // written file is left in place.
  try {
    write_png(surface, file, path);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  // Buffered bytes can still fail to reach the file on close, so fclose's result is checked as a
  // write error too.
  if (std::fclose(file) != 0) throw HostError(path + ": cannot be written: " + std::strerror(errno));
}

}  // namespace panel_host
