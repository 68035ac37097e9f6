// The bitmaps of loaded modules as Cairo surfaces, decoded once and kept in
// the variants the host draws: with pure black transparent or opaque, lit or
// darkened for night.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "cairo_handles.h"
#include "pixel_budget.h"
#include "runtime/bitmap_info.h"
#include "runtime/loaded_module.h"

namespace panel_host {

// How much of its light an unlit element keeps at night.
inline constexpr double kNightLevel = 0.22;

// A colour 0x00BBGGRR (or a pixel) as drawn: darkened when `dark`.
struct Rgb {
  double red, green, blue;
};
Rgb colour_from_record(std::uint32_t colour, bool dark);

// Where a mask lets its element show: an A8 surface (opaque where the bitmap
// is not black) and the bounding box of that area.
struct BitmapMask {
  cairo_surface_t* surface = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};

// A box of a bitmap's pixels.
struct BitmapBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The decoded bitmaps and their surfaces, charged to the render's budget.
class BitmapSurfaces {
 public:
  explicit BitmapSurfaces(PixelBudget& budget) : budget_(budget) {}
  PixelBudget& budget() const { return budget_; }
  // Forgets every bitmap (a module loaded again may take the address of the
  // one it replaced).
  void clear() {
    entries_.clear();
    carried_.clear();
  }
  // Whether the module carries bitmap `id` (good or not: get() says).
  bool carries(const LoadedModule& module, std::int32_t id);

  // Bitmap `id` of `module`; throws HostError naming the module and the id
  // when the module has no such bitmap, it is refused or past the budget.
  cairo_surface_t* get(const LoadedModule& module, std::int32_t id, bool transparent, bool dark);
  // The same pixels as a pixman image, for drawing with one composite.
  pixman_image_t* image(const LoadedModule& module, std::int32_t id, bool transparent, bool dark);
  const BitmapMask& mask(const LoadedModule& module, std::int32_t id);
  // The bounds of the pixels that are not black: all of the bitmap that
  // shows when it is drawn transparent.
  BitmapBox shown_bounds(const LoadedModule& module, std::int32_t id);
  BitmapSize size(const LoadedModule& module, std::int32_t id);

 private:
  struct Entry {
    DecodedBitmap pixels;
    PixelCharge pixels_charge;
    Surface variants[4];    // index: transparent + 2 * dark
    PixmanImage images[4];  // pixman views of the variants
    Surface mask_surface;
    BitmapMask mask;
    std::optional<BitmapBox> shown;
  };
  Entry& entry(const LoadedModule& module, std::int32_t id);

  PixelBudget& budget_;
  std::map<std::pair<const LoadedModule*, std::int32_t>, Entry> entries_;
  std::map<std::pair<const LoadedModule*, std::int32_t>, bool> carried_;
};

// Reads a BMP file (a panel background), charged to `budget`; throws
// HostError "PATH: what is wrong".
Surface load_bmp_file(const std::string& path, PixelBudget& budget);
// The picture of a whole BMP file in memory, charged to `budget`; throws
// HostError "WHAT: what is wrong".
Surface surface_from_bmp(std::span<const std::uint8_t> file, PixelBudget& budget, const std::string& what);
// A copy of `source` darkened for night.
Surface darkened_copy(cairo_surface_t* source, PixelBudget& budget, const std::string& what);

}  // namespace panel_host
