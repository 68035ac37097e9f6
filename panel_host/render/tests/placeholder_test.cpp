// What stands in for a gauge that could not be loaded, and several windows
// composed in one row.
#include "render/placeholder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/bitmap_surfaces.h"
#include "render/window_row.h"

namespace {

using panel_host::Surface;

struct Pixel {
  int red, green, blue, alpha;
};

Pixel pixel_at(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  std::uint32_t value = 0;
  std::memcpy(&value, row + 4 * x, 4);
  return {static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff), static_cast<int>(value >> 24)};
}

bool reddish(const Pixel& pixel) {
  return pixel.red > 150 && pixel.green < 110 && pixel.blue < 110;
}

TEST(Placeholder, FramesAndCrossesTheGaugesBoxOnly) {
  Surface surface = panel_host::make_image_surface(300, 200);
  panel_host::FontLibrary fonts;
  {
    panel_host::Context context(cairo_create(surface.get()));
    panel_host::paint_placeholder(context.get(), {50, 40, 200, 120}, "FuelFlow!Fuel Flow Indicator", fonts);
  }
  cairo_surface_write_to_png(surface.get(), OUTPUT_DIR "/placeholder.png");
  EXPECT_EQ(pixel_at(surface.get(), 49, 100).alpha, 0);  // outside the box
  EXPECT_EQ(pixel_at(surface.get(), 251, 100).alpha, 0);
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 50, 100)));  // the frame
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 150, 40)));
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 70, 52)));  // the cross, a tenth of the way in
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 230, 52)));
  const Pixel inside = pixel_at(surface.get(), 150, 55);  // between the arms
  EXPECT_GT(inside.alpha, 200);
  EXPECT_LT(inside.red, 60);
  // The name is written in light letters across the middle.
  int light = 0;
  for (int x = 55; x < 245; ++x)
    for (int y = 90; y < 110; ++y) light += pixel_at(surface.get(), x, y).green > 200;
  EXPECT_GT(light, 100);
}

TEST(WindowRow, SideBySideWithTitlesAbove) {
  Surface red = panel_host::make_image_surface(100, 50);
  Surface blue = panel_host::make_image_surface(60, 80);
  for (auto [surface, r, b] : {std::tuple{red.get(), 1.0, 0.0}, std::tuple{blue.get(), 0.0, 1.0}}) {
    panel_host::Context context(cairo_create(surface));
    cairo_set_source_rgb(context.get(), r, 0, b);
    cairo_paint(context.get());
  }
  panel_host::FontLibrary fonts;
  const Surface row =
      panel_host::compose_window_row({{"Main Panel", red.get()}, {"GPS", blue.get()}}, fonts, 1.0);
  cairo_surface_write_to_png(row.get(), OUTPUT_DIR "/window_row.png");
  // 16 margins around and between, a 29-pixel title band over the taller frame.
  EXPECT_EQ(cairo_image_surface_get_width(row.get()), 16 + 100 + 16 + 60 + 16);
  EXPECT_EQ(cairo_image_surface_get_height(row.get()), 16 + 29 + 80 + 16);
  const int top = 16 + 29;
  EXPECT_EQ(pixel_at(row.get(), 16, top).red, 255);
  EXPECT_EQ(pixel_at(row.get(), 115, top + 49).red, 255);
  EXPECT_NE(pixel_at(row.get(), 115, top + 50).red, 255);  // below the shorter frame: the row's own grey
  EXPECT_EQ(pixel_at(row.get(), 132, top).blue, 255);
  EXPECT_EQ(pixel_at(row.get(), 191, top + 79).blue, 255);
  int title = 0;
  for (int x = 16; x < 116; ++x)
    for (int y = 16; y < top; ++y) title += pixel_at(row.get(), x, y).red > 200;
  EXPECT_GT(title, 50);
}

}  // namespace
