// A window's frame: its background found without regard to letter case, the
// height from the bitmap's proportions when size_mm gives a width alone, a
// virtual cockpit's texture size, and what stops a window being drawn.
#include "render/window_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/host_error.h"
#include "panel_file/window_choice.h"

namespace {

using panel_host::HostError;
using panel_host::Warnings;

// One layout case: the panel text, the scale, the expected pixel size, pixels per size_mm unit,
// whether a background bitmap was loaded, and the warnings joined together.
struct Frame {
  const char* name;
  const char* text;  // a panel.cfg beside the test panels' bitmaps
  double scale;
  int width, height;
  double pixels_per_unit;
  bool bitmap;
  const char* warning;  // "" for none
};

class WindowFrame : public testing::TestWithParam<Frame> {};

TEST_P(WindowFrame, IsSizedFromTheKeysAndTheBitmap) {
  Warnings warnings;
  panel_host::PixelBudget budget;
  std::istringstream in(GetParam().text);
  // The path places the file in PANELS_DIR, so file= names are looked up among the test panels'
  // bitmaps.
  const panel_host::PanelConfig config =
      panel_host::parse_panel_config(in, PANELS_DIR "/inline.cfg", warnings);
  const panel_host::WindowLayout layout =
      panel_host::lay_out_window(config, config.windows.front(), GetParam().scale, budget, warnings);
  EXPECT_EQ(layout.width, GetParam().width);
  EXPECT_EQ(layout.height, GetParam().height);
  EXPECT_DOUBLE_EQ(layout.pixels_per_unit, GetParam().pixels_per_unit);
  EXPECT_EQ(static_cast<bool>(layout.bitmap), GetParam().bitmap);
  std::string text;
  // Warnings are joined without separators, so "" means none and a single warning must match in
  // full.
  for (const panel_host::Warning& warning : warnings.list()) text += warning.message;
  EXPECT_EQ(text, GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFrame,
    testing::Values(
        Frame{"width_alone_height_from_bitmap", "[Window00]\nfile=PANEL_BG.BMP\nsize_mm=800\n", 1, 800, 300,
              1, true, ""},
        Frame{"scaled", "[Window00]\nfile=panel_bg.bmp\nsize_mm=800\n", 0.5, 400, 150, 0.5, true, ""},
        Frame{"bitmap_alone", "[Window00]\nFILE=Gps_Bezel.Bmp\n", 1, 100, 75, 1, true, ""},
        Frame{"file_1024", "[Window00]\nfile_1024=RADIO_STACK_1024.bmp\nsize_mm=350,330\n", 1, 350, 330, 1,
              true, ""},
        Frame{"colour_alone", "[Window00]\nsize_mm=320,310\nbackground_color=1,2,3\n", 1, 320, 310, 1, false,
              ""},
        Frame{"cockpit_texture", "[VCockpit01]\nsize_mm=512,512\npixel_size=256,128\n", 1, 256, 128, 0.5,
              false, ""},
        Frame{"cockpit_width_alone", "[VCockpit01]\nsize_mm=512\npixel_size=256,128\n", 2, 512, 256, 1, false,
              ""},
        Frame{"cockpit_without_size_mm", "[VCockpit01]\npixel_size=300,200\n", 1, 300, 200, 1, false, ""},
        Frame{"missing_bitmap_with_a_size", "[Window00]\nfile=nothing.bmp\nsize_mm=40,30\n", 1, 40, 30, 1,
              false, "background nothing.bmp not found in " PANELS_DIR "; the window is drawn without it"},
        Frame{"not_a_bitmap_with_a_size", "[Window00]\nfile=FakeGPS.gau\nsize_mm=40,30\n", 1, 40, 30, 1,
              false,
              "background " PANELS_DIR "/FakeGPS.gau: is not a BMP file; the window is drawn without it"},
        // 6: a width without its bitmap: three quarters of it high, with a warning.
        Frame{"width_alone_bitmap_missing", "[Window00]\nsize_mm=1280\nfile=gone.bmp\n", 0.5, 640, 480, 0.5,
              false,
              "background gone.bmp not found in " PANELS_DIR
              "; the window is drawn without it, and the height is taken as three quarters of the width: "
              "1280 x 960"},
        Frame{"width_alone_without_bitmap", "[Window00]\nsize_mm=100\n", 1, 100, 75, 1, false,
              "size_mm gives a width only and [Window00] has no background bitmap; the height is taken as "
              "three quarters of the width: 100 x 75"},
        // 3: pixel_size=W is a square texture.
        Frame{"cockpit_texture_of_one_number", "[VCockpit01]\nsize_mm=512\npixel_size=256\n", 1, 256, 256,
              0.5, false, ""},
        Frame{"night_background_missing",
              "[Window00]\nfile=panel_bg.bmp\nfile_night=gone_night.bmp\nsize_mm=800\n", 1, 800, 300, 1, true,
              "background gone_night.bmp not found in " PANELS_DIR
              "; the day background is darkened for the night instead"}),
    [](const auto& test) { return std::string(test.param.name); });

// A panel text whose first window cannot be laid out, and the exact error it must raise, starting
// with the file and line.
struct Undrawable {
  const char* name;
  const char* text;
  const char* message;
};

class UndrawableWindow : public testing::TestWithParam<Undrawable> {};

TEST_P(UndrawableWindow, IsNamedWithItsLine) {
  Warnings warnings;
  panel_host::PixelBudget budget;
  std::istringstream in(GetParam().text);
  // Parsed as a bare inline.cfg, so bitmaps are sought in the current folder and messages name the
  // file without a folder.
  const panel_host::PanelConfig config = panel_host::parse_panel_config(in, "inline.cfg", warnings);
  try {
    panel_host::lay_out_window(config, config.windows.front(), 1, budget, warnings);
    FAIL() << "drawn";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, UndrawableWindow,
    testing::Values(
        Undrawable{"no_size_no_bitmap", "; nothing to size it\n[Window00]\nvisible=1\n",
                   "inline.cfg:2: [Window00] has neither size_mm= nor a background bitmap"},
        Undrawable{"bitmap_missing_without_size", "[Window00]\nfile=gone.bmp\n",
                   "inline.cfg:2: background gone.bmp not found in the current folder; [Window00] "
                   "has no size_mm= to be drawn without it"},
        // 2: a virtual cockpit of size zero is run, not drawn.
        Undrawable{"cockpit_of_size_zero", "[VCockpit02]\nsize_mm=0,0\npixel_size=0,0\n",
                   "inline.cfg:1: [VCockpit02] is of size zero; its gauges run but draw nothing"},
        Undrawable{"too_large", "[Window00]\nsize_mm=20000,10\n",
                   "inline.cfg:1: a frame of 20000 x 10 pixels; the host draws 1 ... 16384 on a side"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowNight, TheNightBackgroundIsReadBesideTheDays) {
  Warnings warnings;
  panel_host::PixelBudget budget;
  // Both bitmap names differ in letter case from the files beside the panel.
  std::istringstream in("[Window00]\nfile=Panel_Bg.bmp\nfile_1024_night=PANEL_BG_NIGHT.BMP\nsize_mm=400\n");
  const panel_host::PanelConfig config =
      panel_host::parse_panel_config(in, PANELS_DIR "/inline.cfg", warnings);
  const panel_host::WindowLayout layout =
      panel_host::lay_out_window(config, config.windows.front(), 1, budget, warnings);
  ASSERT_TRUE(layout.night_bitmap);
  EXPECT_EQ(cairo_image_surface_get_width(layout.night_bitmap.get()), 40);
  // No warnings means both the day and the night bitmaps were found despite the case difference.
  EXPECT_EQ(warnings.list().size(), 0u);
}

}  // namespace
