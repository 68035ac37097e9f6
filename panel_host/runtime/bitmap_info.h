// Bitmaps: the BMP files the host reads (module resources found by id through
// the platform layer, and panel backgrounds). Every header is checked before
// anything is decoded: a size within the limits below, and as many bytes of
// pixel data as the header says.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gauge_kit/platform.h"

namespace panel_host {

// The largest bitmap the host decodes: on a side, and in all.
inline constexpr int kLargestBitmapSide = 16384;
inline constexpr std::int64_t kLargestBitmapPixels = std::int64_t{1} << 26;  // 64 Mi pixels
// The largest BMP file read as a panel background: a 32-bit bitmap of the
// largest size, and its headers.
inline constexpr std::uintmax_t kLargestBmpFileBytes = 4 * kLargestBitmapPixels + (1 << 16);

struct BitmapSize {
  int width;
  int height;  // rows; positive for top-down files too
};

// Pixels of a decoded bitmap, three bytes (red, green, blue) per pixel, top row first.
struct DecodedBitmap {
  int width;
  int height;
  std::vector<std::uint8_t> rgb;
};

// What a BMP file's header says, once checked: its size, or what is wrong.
struct BmpCheck {
  std::optional<BitmapSize> size;
  std::string problem;  // empty when `size` is set
};

// Checks the header of a whole BMP file (with its 14-byte file header).
BmpCheck check_bmp(std::span<const std::uint8_t> file);
// Decodes a whole BMP file; throws HostError saying what is wrong with it
// (the caller names the file or bitmap).
DecodedBitmap decode_bmp(std::span<const std::uint8_t> file);

// The bytes of a bitmap resource as a whole BMP file: Windows keeps bitmap
// resources without the file header, which is rebuilt here.
std::vector<std::uint8_t> bmp_file_from_resource(const gauge_platform::BitmapBytes& bytes);

// Bitmap `id` of a loaded module, as a whole BMP file; empty when the module has none.
std::vector<std::uint8_t> bitmap_file_bytes(gauge_platform::LibraryHandle module, std::int32_t id);

// The checked header of bitmap `id`: "is missing" when the module has none.
BmpCheck check_bitmap(gauge_platform::LibraryHandle module, std::int32_t id);
// Its size; nothing when it is missing or refused.
std::optional<BitmapSize> bitmap_size(gauge_platform::LibraryHandle module, std::int32_t id);
// Decodes bitmap `id`; nothing when it is missing; throws HostError
// "bitmap ID: what is wrong" when it is refused.
std::optional<DecodedBitmap> decode_bitmap(gauge_platform::LibraryHandle module, std::int32_t id);

}  // namespace panel_host
