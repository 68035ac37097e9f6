// What stands in for a gauge that could not be loaded: its box, its label
// fitted to the box, the size it takes when its gauge gives none; and several
// windows composed in one row under their titles.
#include "render/placeholder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/bitmap_surfaces.h"
#include "render/window_row.h"

namespace {

using panel_host::Surface;

// One pixel's four channels, each unpacked to an int from 0 to 255 so the checks below can compare
// them with plain thresholds.
struct Pixel {
  int red, green, blue, alpha;
};

// Flushes first so cairo's pending drawing is in memory, finds the row through the stride (which
// may exceed 4 × width), then reads the pixel as one native-order 32-bit word: alpha in the top
// byte, then red, green and blue.
Pixel pixel_at(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  std::uint32_t value = 0;
  std::memcpy(&value, row + 4 * x, 4);
  return {static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff), static_cast<int>(value >> 24)};
}

// Thresholds rather than exact values, so the test does not depend on the exact red used; a pixel
// such as {200, 40, 40} passes, and a grey {128, 128, 128} fails on red.
bool reddish(const Pixel& pixel) {
  return pixel.red > 150 && pixel.green < 110 && pixel.blue < 110;
}

// The box is x 50 to 250 and y 40 to 160. A tenth of the way in gives the points checked on the
// cross: 50 + 200 / 10 = 70, 250 − 20 = 230, and 40 + 120 / 10 = 52.
TEST(Placeholder, FramesAndCrossesTheGaugesBoxOnly) {
  Surface surface = panel_host::make_image_surface(300, 200);
  panel_host::FontLibrary fonts;
  {
    // The context lives only inside the braces, so drawing is over before the surface is written
    // and read.
    panel_host::Context context(cairo_create(surface.get()));
    panel_host::paint_placeholder(context.get(), {50, 40, 200, 120}, "FuelFlow!Fuel Flow Indicator", fonts);
  }
  // The PNG is only for looking at the result; no check below reads the file.
  cairo_surface_write_to_png(surface.get(), OUTPUT_DIR "/placeholder.png");
  // Columns 49 and 251 lie one pixel outside the box on either side, so any drawing there would
  // spill beyond the box.
  EXPECT_EQ(pixel_at(surface.get(), 49, 100).alpha, 0);  // outside the box
  EXPECT_EQ(pixel_at(surface.get(), 251, 100).alpha, 0);
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 50, 100)));  // the frame
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 150, 40)));
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 70, 52)));  // the cross, a tenth of the way in
  EXPECT_TRUE(reddish(pixel_at(surface.get(), 230, 52)));
  // (150, 55) lies inside the box but clear of both the frame and the cross, so it shows the dark,
  // nearly opaque fill.
  const Pixel inside = pixel_at(surface.get(), 150, 55);  // between the arms
  EXPECT_GT(inside.alpha, 200);
  EXPECT_LT(inside.red, 60);
  // The name is written in light letters across the middle.
  int light = 0;
  // Scans the middle band, x 55 to 244 and y 90 to 109, which is 3800 pixels. More than 100 pixels
  // with strong green count as lettering, since neither the red frame nor the dark fill reaches
  // that green.
  for (int x = 55; x < 245; ++x)
    for (int y = 90; y < 110; ++y) light += pixel_at(surface.get(), x, y).green > 200;
  EXPECT_GT(light, 100);
}

TEST(WindowRow, SideBySideWithTitlesAbove) {
  // The two windows differ in both width and height, so the checks can tell whether the row sizes
  // itself by the taller window and aligns the frames at their tops.
  Surface red = panel_host::make_image_surface(100, 50);
  Surface blue = panel_host::make_image_surface(60, 80);
  // Fills each surface with solid red or solid blue, so every pixel of a placed window can be
  // checked exactly.
  for (auto [surface, r, b] : {std::tuple{red.get(), 1.0, 0.0}, std::tuple{blue.get(), 0.0, 1.0}}) {
    panel_host::Context context(cairo_create(surface));
    cairo_set_source_rgb(context.get(), r, 0, b);
    cairo_paint(context.get());
  }
  panel_host::FontLibrary fonts;
  const Surface row = panel_host::compose_window_row({{"Main", red.get()}, {"GPS", blue.get()}}, fonts, 1.0);
  cairo_surface_write_to_png(row.get(), OUTPUT_DIR "/window_row.png");
  // 16 margins around and between, a 29-pixel title band over the taller frame.
  EXPECT_EQ(cairo_image_surface_get_width(row.get()), 16 + 100 + 16 + 60 + 16);
  EXPECT_EQ(cairo_image_surface_get_height(row.get()), 16 + 29 + 80 + 16);
  // First row of the frames: the margin plus the title band, 16 + 29 = 45.
  const int top = 16 + 29;
  EXPECT_EQ(pixel_at(row.get(), 16, top).red, 255);
  // The red window's last pixel is at x 16 + 99 = 115 and y top + 49. One row lower lies outside
  // the 50-pixel-tall red window, which shows that frames are aligned at their tops.
  EXPECT_EQ(pixel_at(row.get(), 115, top + 49).red, 255);
  EXPECT_NE(pixel_at(row.get(), 115, top + 50).red, 255);  // below the shorter frame: the row's own grey
  // The blue window starts after the first margin, the 100-pixel red window and the gap: 16 + 100
  // + 16 = 132. Its far corner is at 132 + 59 = 191 and top + 79.
  EXPECT_EQ(pixel_at(row.get(), 132, top).blue, 255);
  EXPECT_EQ(pixel_at(row.get(), 191, top + 79).blue, 255);
  int title = 0;
  for (int x = 16; x < 116; ++x)
    for (int y = 16; y < top; ++y) title += pixel_at(row.get(), x, y).red > 200;
  EXPECT_GT(title, 50);
}

// 9: a title wider than its window widens the column, and is written whole.
TEST(WindowRow, AColumnIsAsWideAsItsTitle) {
  // A window only 40 pixels wide, so the long title, not the window, decides the column's width.
  Surface narrow = panel_host::make_image_surface(40, 30);
  panel_host::FontLibrary fonts;
  const std::string title = "Fuel and Electrical System Management (hidden)";
  const Surface row = panel_host::compose_window_row({{title, narrow.get()}}, fonts, 1.0);
  cairo_surface_write_to_png(row.get(), OUTPUT_DIR "/window_row_wide_title.png");
  cairo_text_extents_t extents;
  {
    // Measures the title with the same face, weight and size that the expected width assumes. The
    // advance is rounded up with ceil, so a fractional width still gets a whole pixel.
    panel_host::Context context(cairo_create(narrow.get()));
    cairo_set_font_face(context.get(), fonts.face("Arial", 700));
    cairo_set_font_size(context.get(), 18);
    cairo_text_extents(context.get(), title.c_str(), &extents);
  }
  EXPECT_EQ(cairo_image_surface_get_width(row.get()),
            16 + static_cast<int>(std::ceil(extents.x_advance)) + 16);
  // The end of the title, far past the window's width, is written.
  int light = 0;
  // Starts 300 pixels past the window's right edge, in a part of the band only the title can fill,
  // and stops at the right margin.
  for (int x = 16 + 40 + 300; x < cairo_image_surface_get_width(row.get()) - 16; ++x)
    for (int y = 16; y < 16 + 29; ++y) light += pixel_at(row.get(), x, y).red > 200;
  EXPECT_GT(light, 20);
}

// Text of the file's own bytes: UTF-8 kept, Latin-1 made UTF-8.
TEST(DisplayText, KeepsUtf8AndReadsOtherBytesAsLatin1) {
  // The four cases: valid UTF-8 is kept byte for byte; single Latin-1 bytes each become a two-byte
  // UTF-8 character; a multi-byte sequence cut short at the end is not kept as UTF-8, and each of
  // its bytes is read as Latin-1; and an overlong encoding is likewise read byte by byte.
  EXPECT_EQ(panel_host::display_text("Radio G\xC3\xA9n\xC3\xA9ral \xE2\x80\xA6"),
            "Radio G\xC3\xA9n\xC3\xA9ral \xE2\x80\xA6");
  EXPECT_EQ(panel_host::display_text("Radio G\xE9n\xE9ral"), "Radio G\xC3\xA9n\xC3\xA9ral");
  EXPECT_EQ(panel_host::display_text("cut \xE2\x80"), "cut \xC3\xA2\xC2\x80");
  EXPECT_EQ(panel_host::display_text("\xC0\xAF"), "\xC3\x80\xC2\xAF");  // an overlong '/'
}

// A text measure of 0.6 a character at size 1, the ellipsis one character.
double measured(const std::string& text) {
  // Only bytes that do not start with the bits 10 (UTF-8 continuation bytes) add width, so each
  // character counts 0.6 however many bytes it takes. For example, "Corvel1!Clock" has 13
  // characters and measures 7.8 at size 1.
  double width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 0.6;
  return width;
}

// One label-fitting case: the two label parts, the box's width and height, and the lines and font
// size expected back.
struct Fit {
  const char* name;
  panel_host::PlaceholderLabel label;
  double width, height;
  std::vector<std::string> lines;
  double size;
};

class LabelFit : public testing::TestWithParam<Fit> {};

// 10: a placeholder always says what it is.
TEST_P(LabelFit, SaysTheGaugeNameAtLeast) {
  // The starting size is an eighth of the box height, kept between 8 and 24. A height of 120 gives
  // 15, a height of 80 gives 10, and a height of 20 gives 2.5, which is raised to 8.
  const panel_host::FittedLabel fitted =
      panel_host::fit_label(GetParam().label, GetParam().width, GetParam().height,
                            std::clamp(GetParam().height / 8, 8.0, 24.0), 1.2, measured);
  EXPECT_EQ(fitted.lines, GetParam().lines);
  EXPECT_DOUBLE_EQ(fitted.size, GetParam().size);
}

// Worked by the measure above: at size 15, "Corvel1!Clock" takes 13 × 0.6 × 15 = 117 of 200, so it
// stays on one line. At size 10, "FuelFlow!Fuel Flow Indicator" takes 168 of 100, so it is
// wrapped, and its two lines take 78 and 84. At width 70 the text is shrunk to 70 / 7.8 ≈ 8.97. At
// width 40 and size 8, "Corvel1!" takes 38.4. The path "GPS/GPS.html" takes 57.6 of 60, and the
// trailing space of "HTML " is dropped.
INSTANTIATE_TEST_SUITE_P(
    Boxes, LabelFit,
    testing::Values(Fit{"one_line_when_it_fits", {"Corvel1!", "Clock"}, 200, 120, {"Corvel1!Clock"}, 15},
                    Fit{"wrapped_at_a_space",
                        {"FuelFlow!", "Fuel Flow Indicator"},
                        100,
                        80,
                        {"FuelFlow!Fuel", "Flow Indicator"},
                        10},
                    Fit{"shrunk_on_one_line", {"Corvel1!", "Clock"}, 70, 80, {"Corvel1!Clock"}, 70 / 7.8},
                    Fit{"wrapped_after_the_bang", {"Corvel1!", "Clock"}, 40, 80, {"Corvel1!", "Clock"}, 8},
                    Fit{"the_name_alone", {"AVeryLongModuleName!", "Gauge"}, 60, 20, {"Gauge"}, 8},
                    Fit{"cut_short_at_the_smallest_size",
                        {"M!", "Engine Monitoring Display"},
                        30,
                        8,
                        {"Engine\xE2\x80\xA6"},
                        panel_host::kSmallestLabelSize},
                    Fit{"a_path_broken_at_slashes",
                        {"HTML ", "NavSystems/GPS/GPS.html"},
                        60,
                        60,
                        {"HTML", "NavSystems/", "GPS/GPS.html"},
                        8}),
    [](const auto& test) { return std::string(test.param.name); });

// The 60 × 40 box is far too narrow for the label on one line, yet more than 40 light pixels must
// still appear inside it.
TEST(Placeholder, WritesItsNameInABoxTooSmallForOneLine) {
  Surface surface = panel_host::make_image_surface(100, 60);
  panel_host::FontLibrary fonts;
  {
    panel_host::Context context(cairo_create(surface.get()));
    panel_host::paint_placeholder(context.get(), {20, 10, 60, 40}, "NotInstalled!Engine Monitoring Display",
                                  fonts);
  }
  cairo_surface_write_to_png(surface.get(), OUTPUT_DIR "/placeholder_small.png");
  int light = 0;
  for (int x = 20; x < 80; ++x)
    for (int y = 10; y < 50; ++y) light += pixel_at(surface.get(), x, y).green > 200;
  EXPECT_GT(light, 40);
}

// One placement case: the placeholder's corner, the boxes already on the panel, and the side
// length expected back.
struct Side {
  const char* name;
  int x, y;
  std::vector<panel_host::GaugeView> boxes;
  int side;
};

class PlaceholderSide : public testing::TestWithParam<Side> {};

// 10: the default size never makes a placeholder overlap another box.
TEST_P(PlaceholderSide, KeepsClearOfBoxesToTheRightAndBelow) {
  // The default side is 100 and the frame is 400 × 300. Every case fits this rule: a box limits
  // the side to the larger of its x and y gaps from the corner, the result is the smallest such
  // limit, and it is capped by the room left in the frame. For example, the box at (30, 30) gives
  // 30, below the 80 and 70 of the others. At (350, 280) the frame leaves min(50, 20) = 20. A box
  // at (350, 60) seen from (300, 20) gives max(50, 40) = 50. Boxes of size zero and boxes holding
  // the corner do not limit the side.
  EXPECT_EQ(panel_host::placeholder_side(GetParam().x, GetParam().y, 100, GetParam().boxes, 400, 300),
            GetParam().side);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PlaceholderSide,
    testing::Values(Side{"free", 0, 0, {}, 100}, Side{"at_the_frame_edge", 350, 280, {}, 20},
                    Side{"box_to_the_right", 0, 0, {{60, 10, 50, 50}}, 60},
                    Side{"box_below", 0, 0, {{10, 40, 50, 50}}, 40},
                    Side{
                        "nearest_of_several", 0, 0, {{80, 0, 10, 10}, {0, 70, 10, 10}, {30, 30, 10, 10}}, 30},
                    Side{"box_holding_the_corner", 100, 100, {{50, 50, 100, 100}}, 100},
                    Side{"box_out_of_reach", 0, 0, {{200, 0, 10, 10}, {0, 120, 10, 10}}, 100},
                    Side{"box_of_size_zero", 0, 0, {{20, 20, 0, 0}}, 100},
                    Side{"another_placeholders_corner", 300, 20, {{350, 60, 1, 1}}, 50}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
