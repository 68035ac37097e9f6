// panel.cfg: the demo panel reads and lays out its eleven gauges; a missing
// module or gauge stays a placeholder, sized to keep clear of the others when
// its line gives no size; gauges of size zero run and draw nothing. (The
// reading rules are tested in panel_host/tests/panel_reading_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/host_error.h"
#include "render/panel_view.h"
#include "test_gauges.h"

namespace {

using panel_host::HostError;
using panel_host::parse_panel_config;

TEST(PanelConfig, DemoPanelHoldsElevenGaugesLaidOutInUnits) {
  const panel_host::PanelConfig config = panel_host::read_panel_config(std::string(DEMO_DIR) + "/panel.cfg");
  ASSERT_EQ(config.windows.size(), 1u);
  EXPECT_EQ(config.windows[0].title, "Main Panel");
  EXPECT_EQ(config.windows[0].gauges.size(), 11u);
  render_tests::ViewedSession viewed(std::string(DEMO_DIR) + "/panel.cfg", 0.5);
  const panel_host::PanelView& view = viewed.view;
  EXPECT_EQ(view.width(), 700);
  EXPECT_EQ(view.gauge_count(), 11u);
  // gauge04: the compass without a width keeps its root bitmap's size.
  EXPECT_EQ(view.view(4).width, 59);
  EXPECT_EQ(view.view(4).height, 84);
  // gauge00: a width alone, the height follows the bitmap's proportions.
  EXPECT_EQ(view.view(0).width, 115);
  EXPECT_EQ(view.view(0).height, 117);
}

// A gauge that cannot be had is kept as a placeholder, named with its line.
TEST(PanelConfig, MissingModuleAndGaugeBecomePlaceholders) {
  const std::string path = std::string(OUTPUT_DIR) + "/placeholders.cfg";
  std::ofstream(path) << "[Window00]\nsize_mm=300,300\ngauge00=NoSuchModule!Gauge, 0, 0\n\n"
                         "gauge01=Corvel1!NoSuchGauge, 0, 0\ngauge02=Corvel1!Clock, 100, 100\n";
  render_tests::ViewedSession viewed(path, 1.0);
  const auto& slots = viewed.session.slots();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].instance, nullptr);
  EXPECT_EQ(slots[1].instance, nullptr);
  ASSERT_NE(slots[2].instance, nullptr);
  EXPECT_EQ(slots[2].instance->number(), 3);
  ASSERT_EQ(viewed.session.warnings().size(), 2u);
  EXPECT_EQ(viewed.session.warnings()[0].line, 3);
  EXPECT_EQ(viewed.session.warnings()[0].message,
            "NoSuchModule!Gauge is shown as a placeholder: module NoSuchModule not found");
  EXPECT_EQ(viewed.session.warnings()[1].line, 5);
  EXPECT_EQ(viewed.view.gauge_count(), 1u);
}

// 1, 4: a gauge of size zero is loaded and run, and not drawn; a gauge line
// without a position stands at 0,0.
TEST(PanelConfig, GaugesOfSizeZeroRunAndDrawNothing) {
  render_tests::ViewedSession viewed(PANELS_DIR "/logic_gauges.cfg", 1.0);
  const auto& slots = viewed.session.slots();
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[1].instance, nullptr);  // Tactical!SMS: no such module
  ASSERT_NE(slots[2].instance, nullptr);  // Corvel1!Gmeter at size zero
  viewed.frame();
  EXPECT_GT(slots[2].instance->updates(), 0);
  EXPECT_EQ(viewed.view.gauge_count(), 1u);        // the clock alone
  ASSERT_EQ(viewed.view.placeholder_count(), 1u);  // FCS!FCS_Main; SMS is of size zero
  const panel_host::GaugeView& fcs = viewed.view.placeholder(0);
  EXPECT_EQ(std::vector<int>({fcs.x, fcs.y, fcs.width, fcs.height}), std::vector<int>({0, 0, 100, 100}));
}

// 10: placeholders without a size are 100 units square, or less where that
// would reach into another gauge.
TEST(PanelConfig, PlaceholdersWithoutASizeKeepClearOfTheOthers) {
  render_tests::ViewedSession viewed(PANELS_DIR "/many_hands.cfg", 1.0);
  std::vector<std::vector<int>> boxes;
  for (std::size_t i = 0; i < viewed.view.placeholder_count(); ++i) {
    const panel_host::GaugeView& box = viewed.view.placeholder(i);
    boxes.push_back({box.x, box.y, box.width, box.height});
  }
  EXPECT_EQ(boxes, (std::vector<std::vector<int>>{{210, 20, 70, 50},    // given its size
                                                  {500, 20, 280, 250},  // the HTML gauge
                                                  {300, 20, 50, 50},    // short of Right's corner
                                                  {350, 60, 100, 100},
                                                  {300, 170, 100, 100}}));
}

}  // namespace
