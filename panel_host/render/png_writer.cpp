#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/host_error.h"
#include "straight_rgba.h"

namespace panel_host {
namespace {

// What went wrong inside libpng, kept for the exception thrown outside it.
struct WriteState {
  std::FILE* file = nullptr;     // where the bytes go: a file,
  std::string* bytes = nullptr;  // or memory
  int error_number = 0;          // errno of a failed write
  char message[256] = {};        // libpng's own complaint
  std::jmp_buf jump = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  std::longjmp(state->jump, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  if (state->bytes != nullptr) {
    // No exception may cross libpng's frames: failures go through png_error.
    try {
      state->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
      png_error(png, "out of memory");
    }
    return;
  }
  if (std::fwrite(data, 1, length, state->file) != length) {
    state->error_number = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void on_flush(png_structp png) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  if (state->file != nullptr && std::fflush(state->file) != 0) {
    state->error_number = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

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
  if (!opaque) return write_straight_rgba(row, width, out);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = row[x];
    *out++ = static_cast<unsigned char>(pixel >> 16 & 0xFF);
    *out++ = static_cast<unsigned char>(pixel >> 8 & 0xFF);
    *out++ = static_cast<unsigned char>(pixel & 0xFF);
  }
}

// libpng reports errors by a long jump, so nothing here has a destructor;
// the row buffer belongs to the caller. False with `state` saying why.
bool write_rows(WriteState& state, const unsigned char* data, int width, int height, int stride, bool opaque,
                unsigned char* row_bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(state.jump) != 0) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (state.message[0] == '\0') std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_set_write_fn(png, &state, on_write, on_flush);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    convert_row(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), width,
                opaque, row_bytes);
    png_write_row(png, row_bytes);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes `rect` of an ARGB32 image surface to where `state` says.
void write_surface(cairo_surface_t* surface, const DeviceRect& rect, WriteState& state,
                   const std::string& name) {
  cairo_surface_flush(surface);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    throw HostError(name + ": cannot be written: not an ARGB picture");
  const int stride = cairo_image_surface_get_stride(surface);
  if (rect.empty() || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > cairo_image_surface_get_width(surface) ||
      rect.y + rect.height > cairo_image_surface_get_height(surface))
    throw HostError(name + ": cannot be written: the region is not within the picture");
  const unsigned char* data = cairo_image_surface_get_data(surface) +
                              static_cast<std::ptrdiff_t>(rect.y) * stride +
                              static_cast<std::ptrdiff_t>(rect.x) * 4;
  const bool opaque = is_opaque(data, rect.width, rect.height, stride);
  std::vector<unsigned char> row(static_cast<std::size_t>(rect.width) * (opaque ? 3 : 4));
  errno = 0;
  if (!write_rows(state, data, rect.width, rect.height, stride, opaque, row.data()))
    throw HostError(name + ": cannot be written: " +
                    (state.error_number != 0 ? std::strerror(state.error_number) : state.message));
}

DeviceRect whole(cairo_surface_t* surface) {
  return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

}  // namespace

void write_png(cairo_surface_t* surface, std::FILE* file, const std::string& name) {
  WriteState state;
  state.file = file;
  write_surface(surface, whole(surface), state, name);
}

std::string encode_png(cairo_surface_t* surface, const DeviceRect& rect) {
  std::string bytes;
  WriteState state;
  state.bytes = &bytes;
  write_surface(surface, rect, state, "the frame's PNG");
  return bytes;
}

void write_png_file(cairo_surface_t* surface, const std::string& path) {
  if (path == "-") {
    write_png(surface, stdout, "standard output");
    if (std::fflush(stdout) != 0)
      throw HostError(std::string("standard output: cannot be written: ") + std::strerror(errno));
    return;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw HostError(path + ": cannot be written: " + std::strerror(errno));
  try {
    write_png(surface, file, path);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fclose(file) != 0) throw HostError(path + ": cannot be written: " + std::strerror(errno));
}

}  // namespace panel_host
