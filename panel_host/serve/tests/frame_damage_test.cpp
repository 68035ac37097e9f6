// The damaged rectangles of several paints gathered into their union, and
// boxes close together joined into the regions sent: everything damaged is
// covered, far-apart damage is not sent as one.
#include "serve/frame_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using panel_host::DeviceRect;
using panel_host::FrameDamage;

// One parameterized case: the rectangles of each paint, added in turn, and the regions
// joined_when_close must return.
struct DamageCase {
  const char* name;
  std::vector<std::vector<DeviceRect>> paints;
  std::vector<DeviceRect> regions;
};

// Whether any rectangle holds the pixel; right and bottom edges are exclusive.
bool covers(const std::vector<DeviceRect>& regions, int x, int y) {
  for (const DeviceRect& r : regions)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

// Counts rather than tests, so overlapping rectangles show up as a count above 1.
int times_covered(const std::vector<DeviceRect>& rects, int x, int y) {
  int times = 0;
  for (const DeviceRect& r : rects) times += x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  return times;
}

class GatheredDamage : public testing::TestWithParam<DamageCase> {};

// The union: every damaged pixel once, no other.
TEST_P(GatheredDamage, CoversEveryDamagedPixelOnce) {
  FrameDamage damage;
  std::vector<DeviceRect> painted;
  for (const std::vector<DeviceRect>& paint : GetParam().paints) {
    damage.add(paint);
    painted.insert(painted.end(), paint.begin(), paint.end());
  }
  const std::vector<DeviceRect> rects = damage.take();
  // The grid from -1 to 1099 covers every case's rectangles with a pixel's margin, so a rectangle
  // reaching past the damage is also caught.
  for (int y = -1; y < 1100; ++y)
    for (int x = -1; x < 1100; ++x)
      ASSERT_EQ(times_covered(rects, x, y), covers(painted, x, y) ? 1 : 0) << x << "," << y;
  EXPECT_TRUE(damage.take().empty()) << "taking clears what was added";
}

// The regions sent: everything covered, close boxes as one.
TEST_P(GatheredDamage, CloseRectanglesAreSentAsOne) {
  FrameDamage damage;
  for (const std::vector<DeviceRect>& paint : GetParam().paints) damage.add(paint);
  const std::vector<DeviceRect> rects = damage.take();
  // The expected regions are compared exactly, order included. Every pixel of the gathered
  // rectangles must then fall in some region.
  const std::vector<DeviceRect> regions = panel_host::joined_when_close(rects);
  EXPECT_EQ(regions, GetParam().regions);
  for (const DeviceRect& rect : rects)
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      for (int x = rect.x; x < rect.x + rect.width; ++x) ASSERT_TRUE(covers(regions, x, y)) << x << "," << y;
}

// Example from the overlapping case: 100×100 boxes at (0,0) and (50,50) have a union of 10000 +
// 10000 − 2500 = 17500 pixels. These come back as three disjoint bands of 5000, 7500 and 5000. The
// empty case shows that zero widths and negative heights add nothing.
INSTANTIATE_TEST_SUITE_P(
    Paints, GatheredDamage,
    testing::ValuesIn<DamageCase>({
        {"nothing", {{}}, {}},
        {"empty_rectangles_are_ignored", {{{5, 5, 0, 10}, {5, 5, 10, -1}}}, {}},
        {"one", {{{10, 20, 30, 40}}}, {{10, 20, 30, 40}}},
        {"the_same_twice_is_sent_once", {{{10, 20, 30, 40}}, {{10, 20, 30, 40}}}, {{10, 20, 30, 40}}},
        {"overlapping_paints_are_sent_as_their_union",
         {{{0, 0, 100, 100}}, {{50, 50, 100, 100}}},
         {{0, 0, 100, 50}, {0, 50, 150, 50}, {50, 100, 100, 50}}},
        {"far_apart_stay_apart",
         {{{0, 0, 100, 100}, {900, 500, 100, 100}}},
         {{0, 0, 100, 100}, {900, 500, 100, 100}}},
        {"a_turned_needle_in_bands_is_one",
         {{{40, 0, 20, 8}, {38, 8, 24, 8}, {36, 16, 28, 8}, {34, 24, 32, 8}}},
         {{34, 0, 32, 32}}},
        {"two_needles_far_apart_are_two",
         {{{40, 0, 20, 8}, {38, 8, 24, 8}}, {{640, 400, 20, 8}, {638, 408, 24, 8}}},
         {{38, 0, 24, 16}, {638, 400, 24, 16}}},
        {"a_long_diagonal_is_sent_in_pieces",
         {{{0, 0, 8, 8}, {8, 8, 8, 8}, {16, 16, 8, 8}, {24, 24, 8, 8}}},
         {{0, 0, 16, 16}, {16, 16, 16, 16}}},
    }),
    [](const testing::TestParamInfo<DamageCase>& damage_case) {
      // The case name becomes the test name's suffix, so names use only letters, digits and
      // underscores, as gtest requires.
      return std::string(damage_case.param.name);
    });

}  // namespace
