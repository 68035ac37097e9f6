// The damaged rectangles of several paints, gathered into regions to send:
// everything damaged is covered, far-apart damage is not sent as one.
#include "serve/frame_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using panel_host::DeviceRect;
using panel_host::FrameDamage;

struct DamageCase {
  const char* name;
  std::vector<std::vector<DeviceRect>> paints;
  std::vector<DeviceRect> regions;
};

bool covers(const std::vector<DeviceRect>& regions, int x, int y) {
  for (const DeviceRect& r : regions)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

class GatheredDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(GatheredDamage, CoversEveryDamagedPixelOnce) {
  FrameDamage damage;
  for (const std::vector<DeviceRect>& paint : GetParam().paints) damage.add(paint);
  const std::vector<DeviceRect> regions = damage.take();
  EXPECT_EQ(regions, GetParam().regions);
  for (const std::vector<DeviceRect>& paint : GetParam().paints)
    for (const DeviceRect& rect : paint)
      for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
          ASSERT_TRUE(covers(regions, x, y)) << x << "," << y;
  EXPECT_TRUE(damage.take().empty()) << "taking clears what was added";
}

INSTANTIATE_TEST_SUITE_P(
    Paints, GatheredDamage,
    testing::ValuesIn<DamageCase>({
        {"nothing", {{}}, {}},
        {"empty_rectangles_are_ignored", {{{5, 5, 0, 10}, {5, 5, 10, -1}}}, {}},
        {"one", {{{10, 20, 30, 40}}}, {{10, 20, 30, 40}}},
        {"the_same_twice_is_sent_once", {{{10, 20, 30, 40}}, {{10, 20, 30, 40}}}, {{10, 20, 30, 40}}},
        {"overlapping_paints_join", {{{0, 0, 100, 100}}, {{50, 50, 100, 100}}}, {{0, 0, 150, 150}}},
        {"far_apart_stay_apart",
         {{{0, 0, 100, 100}, {900, 500, 100, 100}}},
         {{0, 0, 100, 100}, {900, 500, 100, 100}}},
        {"a_turned_needle_in_bands_is_one",
         {{{40, 0, 20, 8}, {38, 8, 24, 8}, {36, 16, 28, 8}, {34, 24, 32, 8}}},
         {{34, 0, 32, 32}}},
    }),
    [](const testing::TestParamInfo<DamageCase>& damage_case) {
      return std::string(damage_case.param.name);
    });

}  // namespace
