// panel.cfg: the demo panel reads and lays out its eleven gauges; a missing
// module or gauge is named with its line. (The reading rules are tested in
// panel_host/tests/panel_reading_test.cpp.)
#include <gtest/gtest.h>

#include <sstream>

#include "core/host_error.h"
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
  panel_host::Host host;
  panel_host::PanelView view(host, config, GAUGES_DIR, 0.5);
  EXPECT_EQ(view.width(), 700);
  EXPECT_EQ(view.gauge_count(), 11u);
  // gauge04: the compass without a width keeps its root bitmap's size.
  EXPECT_EQ(view.view(4).width, 59);
  EXPECT_EQ(view.view(4).height, 84);
  // gauge00: a width alone, the height follows the bitmap's proportions.
  EXPECT_EQ(view.view(0).width, 115);
  EXPECT_EQ(view.view(0).height, 117);
}

TEST(PanelConfig, MissingModuleIsNamedWithItsLine) {
  std::istringstream in("[Window00]\nsize_mm=100,100\ngauge00=NoSuchModule!Gauge, 0, 0\n");
  const panel_host::PanelConfig config = parse_panel_config(in, "panel.cfg");
  panel_host::Host host;
  try {
    panel_host::PanelView view(host, config, GAUGES_DIR, 1.0);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("panel.cfg:3: module NoSuchModule not found", 0), 0u)
        << error.what();
  }
}

TEST(PanelConfig, UnknownGaugeIsNamedWithItsLine) {
  std::istringstream in("[Window00]\nsize_mm=100,100\n\ngauge00=Corvel1!NoSuchGauge, 0, 0\n");
  const panel_host::PanelConfig config = parse_panel_config(in, "panel.cfg");
  panel_host::Host host;
  EXPECT_THROW(
      {
        try {
          panel_host::PanelView view(host, config, GAUGES_DIR, 1.0);
        } catch (const HostError& error) {
          EXPECT_EQ(std::string(error.what()).rfind("panel.cfg:4: ", 0), 0u) << error.what();
          throw;
        }
      },
      HostError);
}

}  // namespace
