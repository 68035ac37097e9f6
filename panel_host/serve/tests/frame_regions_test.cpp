// Changed regions between frames: tiles, merged along rows and down columns.
#include "serve/frame_regions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using panel_host::FrameRegion;
using panel_host::FrameRegions;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Each frame is a new ARGB32 image surface that the unique_ptr destroys with
// cairo_surface_destroy, so two frames of the same size made here start with equal pixels.
Surface frame(int width, int height) {
  return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy};
}

// Flipping every bit always makes the pixel differ from what it held, whatever that was. The flush
// before touching the data and the mark_dirty after it are cairo's rule for writing image pixels
// directly.
void dot(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  // Row y starts y × stride bytes into the data, and the stride may be wider than width × 4. The
  // byte offset is therefore added before the cast to 32-bit pixels, and x after it.
  auto* pixel = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface)) +
                x;
  *pixel ^= 0xFFFFFFFF;
  cairo_surface_mark_dirty(surface);
}

// The dots are the pixels flipped after the second take, and the regions are what the third take
// must answer, in that order.
struct ChangeCase {
  const char* name;
  std::vector<std::pair<int, int>> dots;
  std::vector<FrameRegion> regions;
};

class ChangedRegions : public testing::TestWithParam<ChangeCase> {};

// The order of takes matters. The first take has nothing to compare with, the second sees no
// change, the third sees only the dots, and the fourth proves that the third stored the frame it
// was given.
TEST_P(ChangedRegions, CoverExactlyTheChangedTiles) {
  // 100 x 70: tiles of 32, the last column 4 wide and the last row 6 high.
  Surface surface = frame(100, 70);
  FrameRegions regions;
  EXPECT_EQ(regions.take(surface.get()), (std::vector<FrameRegion>{{0, 0, 100, 70}}))
      << "the first frame is whole";
  EXPECT_TRUE(regions.take(surface.get()).empty()) << "an unchanged frame has no regions";
  for (const auto& [x, y] : GetParam().dots) dot(surface.get(), x, y);
  // Example for the_ragged_corner: pixel (99, 69) lies in column 99/32 = 3 and row 69/32 = 2, so
  // the tile starts at (96, 64) and is clipped to 100 − 96 = 4 by 70 − 64 = 6. In
  // different_spans_stay_apart, row 0 merges to a 64-wide span while row 1 has a 32-wide one, so
  // they do not join.
  EXPECT_EQ(regions.take(surface.get()), GetParam().regions);
  EXPECT_TRUE(regions.take(surface.get()).empty()) << "the changed frame became the last one sent";
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, ChangedRegions,
    testing::ValuesIn<ChangeCase>({
        {"one_pixel", {{40, 5}}, {{32, 0, 32, 32}}},
        {"neighbours_in_a_row_merge", {{1, 1}, {40, 1}}, {{0, 0, 64, 32}}},
        {"a_gap_keeps_two", {{1, 1}, {70, 1}}, {{0, 0, 32, 32}, {64, 0, 32, 32}}},
        {"a_column_merges_down", {{33, 1}, {33, 40}, {33, 69}}, {{32, 0, 32, 70}}},
        {"the_ragged_corner", {{99, 69}}, {{96, 64, 4, 6}}},
        {"different_spans_stay_apart", {{1, 1}, {40, 1}, {1, 40}}, {{0, 0, 64, 32}, {0, 32, 32, 32}}},
    }),
    [](const testing::TestParamInfo<ChangeCase>& tile_case) { return std::string(tile_case.param.name); });

// The second frame is 80 × 40 against a 40 × 40 last one, so there is nothing to compare tile by
// tile and the whole frame is one region.
TEST(ChangedRegionsSize, AFrameOfAnotherSizeIsSentWhole) {
  FrameRegions regions;
  Surface small = frame(40, 40);
  Surface large = frame(80, 40);
  regions.take(small.get());
  EXPECT_EQ(regions.take(large.get()), (std::vector<FrameRegion>{{0, 0, 80, 40}}));
}

}  // namespace
