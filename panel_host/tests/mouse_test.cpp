// Mouse regions: nested parents, innermost match, repeat flags, tooltips,
// and the regions placed on the gauge as the host matches them.
#include <gtest/gtest.h>

#include <iterator>
#include <tuple>
#include <vector>

#include "runtime/host.h"
#include "runtime/mouse_regions.h"

namespace {

using panel_host::Host;

struct PressCase {
  int x;
  int y;
  int ticks;
  int rect;
  int cursor;
  std::vector<std::uint32_t> key_events;
  int callbacks;
};

void PrintTo(const PressCase& c, std::ostream* os) {
  *os << "press " << c.x << "," << c.y << " x" << c.ticks;
}

class ProbeMouse : public testing::TestWithParam<PressCase> {};

TEST_P(ProbeMouse, PointActsThroughTheInnermostChildRegion) {
  const PressCase& c = GetParam();
  Host host;
  panel_host::LoadedModule& module = host.load(PROBE_MODULE);
  panel_host::GaugeInstance& instance = host.create(module, module.gauge("Probe"));
  const panel_host::MouseOutcome outcome = instance.press(c.x, c.y, c.ticks);
  EXPECT_EQ(outcome.rect, c.rect);
  EXPECT_EQ(outcome.cursor, c.cursor);
  std::vector<std::uint32_t> sent;
  for (std::size_t i = outcome.first_key_event; i < host.key_events().size(); ++i)
    sent.push_back(host.key_events()[i].id);
  EXPECT_EQ(sent, c.key_events);
  EXPECT_EQ(outcome.callbacks, c.callbacks);
  EXPECT_EQ(*static_cast<int*>(gauge_platform::find_data(module.library(), "ProbeMouseCalls")), c.callbacks);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ProbeMouse,
    testing::ValuesIn<PressCase>({
        // A child at (0, 0) of the parent at (38, 138) covers gauge pixels from (38, 138).
        {38, 138, 1, 4, 2, {0x1234}, 0},
        {47, 147, 1, 4, 2, {0x1234}, 0},
        {48, 138, 1, -1, -1, {}, 0},
        {37, 138, 1, -1, -1, {}, 0},
        {58, 138, 1, 5, 1, {0x1235}, 0},
        // Repeating regions act once per tick while held; the others once.
        {40, 140, 3, 4, 2, {0x1234, 0x1234, 0x1234}, 0},
        {60, 140, 3, 5, 1, {0x1235}, 0},
        // A callback region calls the module instead of sending an event.
        {0, 0, 1, 2, 5, {}, 1},
        {19, 19, 2, 2, 5, {}, 1},
        {20, 19, 1, -1, -1, {}, 0},
        {-1, 0, 1, -1, -1, {}, 0},
    }));

// A child region acts only on a click its mouse flags take: one with flags 0
// or another button's flag lets the click pass to the region around it.
class MouseFlags : public testing::TestWithParam<PressCase> {};

TEST_P(MouseFlags, OnlyRegionsThatTakeALeftClickAct) {
  const PressCase& c = GetParam();
  Host host;
  panel_host::LoadedModule& module = host.load(RECORDS_PROBE_MODULE);
  panel_host::GaugeInstance& instance = host.create(module, module.gauge("MouseFlags"));
  const panel_host::MouseOutcome outcome = instance.press(c.x, c.y, c.ticks);
  EXPECT_EQ(outcome.rect, c.rect);
  EXPECT_EQ(outcome.cursor, c.cursor);
  std::vector<std::uint32_t> sent;
  for (std::size_t i = outcome.first_key_event; i < host.key_events().size(); ++i)
    sent.push_back(host.key_events()[i].id);
  EXPECT_EQ(sent, c.key_events);
  EXPECT_EQ(outcome.callbacks, c.callbacks);
  EXPECT_EQ(*static_cast<int*>(gauge_platform::find_data(module.library(), "RecordsProbeMouseCalls")),
            c.callbacks);
}

INSTANTIATE_TEST_SUITE_P(Regions, MouseFlags,
                         testing::ValuesIn<PressCase>({
                             {5, 5, 1, -1, -1, {}, 0},        // flags 0, with a key event
                             {25, 5, 3, -1, -1, {}, 0},       // another button only
                             {45, 5, 1, -1, -1, {}, 0},       // flags 0, with a callback
                             {5, 45, 1, 4, 1, {0x2003}, 0},   // the nested region passes it on
                             {30, 45, 1, 4, 1, {0x2003}, 0},  // the region that takes it
                         }));

TEST(MouseFlagsHover, PointerShowsTheCursorOfEveryRegionUnderIt) {
  Host host;
  panel_host::LoadedModule& module = host.load(RECORDS_PROBE_MODULE);
  const gauge_kit::MouseRect* list = module.gauge("MouseFlags").mouse_rects;
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, 5, 5).cursor, 5);
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, 25, 5).cursor, 5);
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, 5, 45).cursor, 2);
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, 5, 45, panel_host::kLeftButtonEvent).cursor, 1);
}

TEST(MouseTooltips, InnermostParentGivesTheTooltip) {
  Host host;
  panel_host::LoadedModule& module = host.load(PROBE_MODULE);
  const gauge_kit::MouseRect* list = module.gauge("Probe").mouse_rects;
  const panel_host::MouseHit outer = panel_host::hit_test(list, 200, 200, 5, 150);
  EXPECT_EQ(outer.tooltip_id, 7u);
  EXPECT_STREQ(outer.tooltip_text, "probe");
  EXPECT_EQ(outer.cursor, -1);
  const panel_host::MouseHit inner = panel_host::hit_test(list, 200, 200, 40, 140);
  EXPECT_EQ(inner.tooltip_id, 9u);
  EXPECT_EQ(inner.cursor, 2);
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, 200, 5).tooltip_id, 0u);
}

struct PlacedRegion {
  int record;
  gauge_kit::MouseRectKind kind;
  int parent;  // index into the regions
  panel_host::RegionBox box;
  std::int32_t cursor;
  std::uint32_t tooltip_id;
  std::uint32_t key_event;
  bool callback;
};

// The probe's list: the whole gauge with its tooltip text and a push button,
// and a group at (38, 138) whose two knob halves' boxes are relative to it.
TEST(MouseRegions, PlacesEveryRegionInGaugePixelsWithWhatItDoes) {
  using enum gauge_kit::MouseRectKind;
  Host host;
  panel_host::LoadedModule& module = host.load(PROBE_MODULE);
  const std::vector<panel_host::MouseRegion> regions =
      panel_host::mouse_regions(module.gauge("Probe").mouse_rects, 200, 200);
  // clang-format off
  const PlacedRegion expected[] = {
      {0, Parent, -1, {0,  0,   200, 200}, -1, 7, 0,      false},
      {2, Child,  0,  {0,  0,   20,  20},  5,  0, 0,      true},
      {3, Parent, 0,  {38, 138, 40,  30},  -1, 9, 0,      false},
      {4, Child,  2,  {38, 138, 10,  10},  2,  0, 0x1234, false},
      {5, Child,  2,  {58, 138, 10,  10},  1,  0, 0x1235, false},
  };
  // clang-format on
  ASSERT_EQ(regions.size(), std::size(expected));
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const panel_host::MouseRegion& region = regions[i];
    const PlacedRegion& want = expected[i];
    EXPECT_EQ(region.record, want.record);
    EXPECT_EQ(region.kind, want.kind) << "region " << i;
    EXPECT_EQ(region.parent, want.parent) << "region " << i;
    EXPECT_EQ(std::tie(region.box.x, region.box.y, region.box.width, region.box.height),
              std::tie(want.box.x, want.box.y, want.box.width, want.box.height))
        << "region " << i;
    EXPECT_EQ(region.cursor, want.cursor) << "region " << i;
    EXPECT_EQ(region.tooltip_id, want.tooltip_id) << "region " << i;
    EXPECT_EQ(region.key_event, want.key_event) << "region " << i;
    EXPECT_EQ(region.callback, want.callback) << "region " << i;
  }
  EXPECT_STREQ(regions[0].tooltip_text, "probe");
  EXPECT_EQ(regions[2].tooltip_text, nullptr);
  EXPECT_TRUE(panel_host::mouse_regions(nullptr, 200, 200).empty());
}

}  // namespace
