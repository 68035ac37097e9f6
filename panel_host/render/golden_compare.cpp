/*
 * Checks a rendered frame against a golden PNG. read_png loads the golden through libpng's
 * simplified API as 8-bit straight RGBA, and straight_pixels converts the frame's premultiplied
 * words to the same layout. compare_with_golden then walks both byte arrays in step, four bytes a
 * pixel. The result carries a count of differing pixels, the largest channel difference, a summary
 * and a difference picture, which write_difference_png saves as an RGBA PNG.
 */
#include "golden_compare.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/host_error.h"

namespace panel_host {
namespace {

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // straight RGBA, 4 bytes a pixel
};

RgbaPicture read_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    throw HostError(path + ": not a PNG picture (" + image.message + ")");
  // Set after the header is read, so libpng converts whatever the file holds to 8-bit RGBA;
  // PNG_IMAGE_SIZE then sizes the buffer, and the stride 0 in finish_read means rows packed at
  // width times four bytes.
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    throw HostError(path + ": cannot be read: " + message);
  }
  return picture;
}

// The frame's pixels as a PNG file holds them: straight colour.
RgbaPicture straight_pixels(cairo_surface_t* frame) {
  cairo_surface_flush(frame);
  RgbaPicture picture;
  picture.width = cairo_image_surface_get_width(frame);
  picture.height = cairo_image_surface_get_height(frame);
  const int stride = cairo_image_surface_get_stride(frame);
  const unsigned char* data = cairo_image_surface_get_data(frame);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                        4);
  std::uint8_t* out = picture.pixels.data();
  for (int y = 0; y < picture.height; ++y) {
    // Each pixel is read as one 32-bit word with alpha in the top byte and colour premultiplied by
    // it, as cairo's ARGB32 keeps it; the stride may exceed width times four, hence the offset per
    // row.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x, out += 4) {
      const std::uint32_t pixel = row[x];
      const unsigned alpha = pixel >> 24;
      const unsigned channels[3] = {pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF};
      // Undoes the premultiplication with rounding: alpha 128 and a stored 64 give (64*255+64)/128
      // = 128; the min caps rounding above 255, and a fully transparent pixel gets black.
      for (int c = 0; c < 3; ++c)
        out[c] = alpha == 0
                     ? 0
                     : static_cast<std::uint8_t>(std::min(255u, (channels[c] * 255 + alpha / 2) / alpha));
      out[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return picture;
}

}  // namespace

GoldenComparison compare_with_golden(cairo_surface_t* frame, const std::string& golden_path, int tolerance) {
  const RgbaPicture golden = read_png(golden_path);
  const RgbaPicture actual = straight_pixels(frame);
  GoldenComparison result;
  result.width = actual.width;
  result.height = actual.height;
  // Sizes that differ leave matches false and the difference picture empty, so no pixel is
  // compared.
  if (golden.width != actual.width || golden.height != actual.height) {
    result.summary = "the golden picture is " + std::to_string(golden.width) + " x " +
                     std::to_string(golden.height) + " pixels, the rendered one " +
                     std::to_string(actual.width) + " x " + std::to_string(actual.height);
    return result;
  }
  result.difference.resize(actual.pixels.size());
  for (std::size_t i = 0; i < actual.pixels.size(); i += 4) {
    int largest = 0;
    // A fully transparent pixel has no colour to compare.
    const bool both_clear = actual.pixels[i + 3] == 0 && golden.pixels[i + 3] == 0;
    // The difference is the largest over all four channels, alpha included.
    for (std::size_t c = 0; c < 4 && !both_clear; ++c)
      largest = std::max(largest, std::abs(int(actual.pixels[i + c]) - int(golden.pixels[i + c])));
    std::uint8_t* shown = &result.difference[i];
    if (largest > tolerance) {
      ++result.different_pixels;
      result.largest_difference = std::max(result.largest_difference, largest);
      shown[0] = 255;
      // A mismatch shows red, deeper the larger the difference: largest 10 gives (255,150,150),
      // anything from 160 up gives pure red.
      shown[1] = shown[2] = static_cast<std::uint8_t>(std::max(0, 160 - largest));
      shown[3] = 255;
    } else {
      // The picture itself, faint, so that the differences can be placed.
      const int grey = (actual.pixels[i] + actual.pixels[i + 1] + actual.pixels[i + 2]) / 3;
      // Grey 0 maps to 200 and grey 255 to 255, so matching pixels stay pale and the red marks
      // stand out.
      shown[0] = shown[1] = shown[2] = static_cast<std::uint8_t>(200 + grey * 55 / 255);
      shown[3] = 255;
    }
  }
  result.matches = result.different_pixels == 0;
  if (!result.matches)
    result.summary = std::to_string(result.different_pixels) + " of " +
                     std::to_string(static_cast<long>(actual.width) * actual.height) +
                     " pixels differ, by up to " + std::to_string(result.largest_difference) +
                     " in a channel (tolerance " + std::to_string(tolerance) + ")";
  return result;
}

void write_difference_png(const GoldenComparison& comparison, const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(comparison.width);
  image.height = static_cast<png_uint_32>(comparison.height);
  image.format = PNG_FORMAT_RGBA;
  // Cleared first so that a non-zero errno after a failed write comes from this write and names a
  // file-system cause; otherwise libpng's own message is given.
  errno = 0;
  if (png_image_write_to_file(&image, path.c_str(), 0, comparison.difference.data(), 0, nullptr) == 0)
    throw HostError(path + ": cannot be written: " + (errno != 0 ? std::strerror(errno) : image.message));
}

}  // namespace panel_host
