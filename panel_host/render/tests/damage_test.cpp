// The damage-tracked frame against the frame drawn from nothing: after every
// step of a script that moves each kind of element of the demo panel
// (needles, sliders, moving images, a sprite, icons, strings), switches night
// and fails and repairs every failure key, at several scales, the two are
// equal pixel for pixel, and the rectangles the paint names as damaged hold
// every pixel that changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render/panel_view.h"
#include "script/script_runner.h"
#include "test_gauges.h"

namespace {

using panel_host::DeviceRect;
using panel_host::PanelView;

// A named action run between frames. The name goes into SCOPED_TRACE, so a failure shows which
// step caused it.
struct Step {
  const char* name;
  std::function<void(panel_host::Host&, PanelView&)> act;
};

void set(panel_host::Host& host, std::uint32_t id, double value) {
  host.variables().set(id, value);
}

// Gauge numbers as in the demo's panel.cfg.
constexpr std::size_t kCombo = 5, kStandby = 6;
// Every key is inserted in "every failure" and all are cleared in "repaired".
constexpr std::int32_t kFailureKeys[] = {3, 5, 7, 12, 18, 20, 21};

// The steps run in this order against one session, and each step's frame is checked against the
// frame before it. Putting "nothing changed" first tests a frame straight after the full first
// paint. "far off" then "back on" moves a slider out past its gauge and back.
std::vector<Step> steps() {
  return {
      {"nothing changed", [](auto&, auto&) {}},
      {"altitude: altimeters, the metric disc, the display's text",
       [](auto& host, auto&) { set(host, 74, 3075.5); }},
      {"heading: the compass card", [](auto& host, auto&) { set(host, 84, 251.5); }},
      {"clock and hour meter drums",
       [](auto& host, auto&) {
         set(host, 5, 41.3);
         set(host, 4, 13);
         set(host, 607, 4444416 + 3977.7);
       }},
      {"sliders: ball and bar marker",
       [](auto& host, auto&) {
         set(host, 69, -60);
         set(host, 791, 20);
       }},
      {"needles all over",
       [](auto& host, auto&) {
         set(host, 351, 1900);
         set(host, 61, 160);
         set(host, 390, 2700);
         set(host, 39, 300);
         set(host, 70, -500);
         set(host, 556, -20);
         set(host, 83, 10);
       }},
      {"icons: the display's button and the standby switch",
       [](auto&, auto& view) {
         // These presses are repeated in "icons back", so each icon is drawn changed twice.
         view.instance(kCombo).press(270, 200, 1);
         view.instance(kStandby).press(14, 50, 1);
       }},
      {"night", [](auto& host, auto&) { host.night = true; }},
      {"moving at night",
       [](auto& host, auto&) {
         set(host, 74, 1200);
         set(host, 84, 12);
         set(host, 69, 70);
       }},
      {"day", [](auto& host, auto&) { host.night = false; }},
      {"every failure",
       [](auto& host, auto&) {
         // The failures are set while values also move, so failed elements are drawn while their
         // inputs change.
         for (const std::int32_t key : kFailureKeys) host.failed_keys().insert(key);
         set(host, 74, 9000);
         set(host, 351, 300);
       }},
      {"repaired", [](auto& host, auto&) { host.failed_keys().clear(); }},
      {"icons back",
       [](auto&, auto& view) {
         view.instance(kCombo).press(270, 200, 1);
         view.instance(kStandby).press(14, 50, 1);
       }},
      {"far off: a slider pushed past its gauge", [](auto& host, auto&) { set(host, 69, 1e9); }},
      {"back on", [](auto& host, auto&) { set(host, 69, 0); }},
  };
}

// Flushes first so that pending drawing reaches memory, then copies row by row through the stride
// into a packed vector indexed y * width + x.
std::vector<std::uint32_t> pixels_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                cairo_image_surface_get_data(surface) +
                    static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface),
                static_cast<std::size_t>(width) * 4);
  return pixels;
}

// The rectangles are half-open: a pixel at x == rect.x + rect.width lies outside.
bool inside(const std::vector<DeviceRect>& rects, int x, int y) {
  for (const DeviceRect& rect : rects)
    if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height) return true;
  return false;
}

// The parameter is the view scale.
class DamageTracking : public testing::TestWithParam<double> {};

// The demo panel after its cruise script.
struct DemoPanel {
  // Loads the demo panel at `scale` and runs cruise.script with NoEvents, so every test starts
  // from the script's final state.
  explicit DemoPanel(double scale) : viewed(std::string(DEMO_DIR) + "/panel.cfg", scale) {
    std::ifstream script(std::string(DEMO_DIR) + "/cruise.script");
    panel_host::NoEvents no_events;
    panel_host::ScriptRunner(viewed.session, no_events).run(script, "cruise.script");
  }
  render_tests::ViewedSession viewed;
};

TEST_P(DamageTracking, EveryFrameEqualsOneDrawnFromNothing) {
  DemoPanel demo(GetParam());
  panel_host::Host& host = demo.viewed.host();
  PanelView& view = demo.viewed.view;
  const auto frame = [&demo] { demo.viewed.frame(); };
  // The first frame paints everything, so exactly one damaged rectangle is expected.
  frame();
  EXPECT_EQ(view.damaged().size(), 1u) << "the first paint damages the whole frame";
  std::vector<std::uint32_t> before = pixels_of(view.frame());
  for (const Step& step : steps()) {
    SCOPED_TRACE(step.name);
    step.act(host, view);
    frame();
    const std::vector<std::uint32_t> now = pixels_of(view.frame());
    // paint_afresh draws the current state on a new surface from nothing; the damage-tracked frame
    // must match it exactly.
    const panel_host::Surface afresh = view.paint_afresh();
    const std::vector<std::uint32_t> expected = pixels_of(afresh.get());
    int different = 0, first_x = -1, first_y = -1, outside = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width()) +
                               static_cast<std::size_t>(x);
        // `different++ == 0` records the coordinates of the first mismatch only, while still
        // counting all of them.
        if (now[at] != expected[at] && different++ == 0) {
          first_x = x;
          first_y = y;
        }
        // Changes are measured against the previous step's frame, and any that fall outside every
        // damaged rectangle are counted.
        if (now[at] != before[at] && !inside(view.damaged(), x, y)) ++outside;
      }
    EXPECT_EQ(different, 0) << "first at (" << first_x << ", " << first_y << ")";
    EXPECT_EQ(outside, 0) << "pixels changed outside the damaged rectangles";
    if (std::string(step.name) == "nothing changed") {
      EXPECT_TRUE(view.damaged().empty());
    }
    before = now;
  }
}

// At 1.5, gauge edges at odd gauge coordinates fall halfway between device pixels.
INSTANTIATE_TEST_SUITE_P(Scales, DamageTracking, testing::Values(1.0, 1.5, 2.0));

// A frame where nothing changed damages nothing and keeps its pixels; the
// same frame painted again after a change damages only near the change.
TEST(DamageTracking, ANeedleDamagesItsNeighbourhoodOnly) {
  DemoPanel demo(1.0);
  PanelView& view = demo.viewed.view;
  demo.viewed.frame();
  // The second frame follows one where nothing changed, so it must damage nothing.
  demo.viewed.frame();
  ASSERT_TRUE(view.damaged().empty());
  set(demo.viewed.host(), 351, 1900);  // the accelerometer, gauge 9 at (1150, 40), 210 wide
  demo.viewed.frame();
  ASSERT_FALSE(view.damaged().empty());
  // Each rectangle must lie within x 1150..1360 and not above y 40; its bottom edge is not
  // checked.
  for (const DeviceRect& rect : view.damaged()) {
    EXPECT_GE(rect.x, 1150);
    EXPECT_LE(rect.x + rect.width, 1150 + 210);
    EXPECT_GE(rect.y, 40);
  }
}

}  // namespace
