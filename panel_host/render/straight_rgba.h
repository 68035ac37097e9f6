// Cairo's premultiplied ARGB32 pixels as straight (not premultiplied) RGBA
// bytes, rounded as Cairo's own PNG writer rounds; a transparent pixel is
// 0, 0, 0, 0. PNG files and the page's pixels are written from these.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace panel_host {

inline void write_straight_rgba(std::uint32_t pixel, unsigned char* out) {
  const std::uint32_t alpha = pixel >> 24;
  std::uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  if (alpha == 0) {
    red = green = blue = 0;
  } else if (alpha != 0xFF) {
    red = (red * 255 + alpha / 2) / alpha;
    green = (green * 255 + alpha / 2) / alpha;
    blue = (blue * 255 + alpha / 2) / alpha;
  }
  out[0] = static_cast<unsigned char>(red);
  out[1] = static_cast<unsigned char>(green);
  out[2] = static_cast<unsigned char>(blue);
  out[3] = static_cast<unsigned char>(alpha);
}

// `width` pixels into 4 × `width` bytes; opaque ones (most of a panel) are
// only reordered.
inline void write_straight_rgba(const std::uint32_t* pixels, int width, unsigned char* out) {
  for (int x = 0; x < width; ++x, out += 4) {
    const std::uint32_t pixel = pixels[x];
    if constexpr (std::endian::native == std::endian::little) {
      if (pixel >> 24 == 0xFF) {
        // 0xFFRRGGBB to the bytes RR GG BB FF.
        const std::uint32_t bytes = std::rotr(__builtin_bswap32(pixel), 8);
        std::memcpy(out, &bytes, 4);
        continue;
      }
    }
    write_straight_rgba(pixel, out);
  }
}

}  // namespace panel_host
