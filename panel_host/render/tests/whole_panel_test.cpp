// A panel's windows in one session, as serve runs them: every window's gauges
// run, instance numbers run on across the windows, and each window's view
// draws the picture a session of that window alone draws.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "launch/session_source.h"
#include "render/panel_view.h"

namespace {

using panel_host::OpenedSession;
using panel_host::PanelSlot;
using panel_host::PanelView;
using panel_host::PanelWindow;
using panel_host::SourceOptions;

// Gauges of the test panel are looked up both in the built modules' folder and in the panels'
// folder.
SourceOptions multi_window(const std::string& window = "") {
  SourceOptions options;
  options.source = std::string(PANELS_DIR) + "/multi_window.cfg";
  options.gauge_folders = {GAUGES_DIR, PANELS_DIR};
  options.window = window;
  return options;
}

// Compares width·4 bytes per row so that padding past the pixels, which the stride may add, is
// ignored. Flushing first makes any pending drawing land in the data.
bool same_pixels(cairo_surface_t* a, cairo_surface_t* b) {
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return false;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  for (int y = 0; y < height; ++y)
    if (std::memcmp(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a),
                    cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b),
                    static_cast<std::size_t>(width) * 4) != 0)
      return false;
  return true;
}

TEST(WholePanel, EveryWindowRunsInOneSessionNumberedAcrossTheWindows) {
  std::ostringstream warnings;
  const std::unique_ptr<OpenedSession> whole = panel_host::open_whole_panel(multi_window(), warnings);
  const panel_host::PanelConfig& config = *whole->config;
  // Every window's gauges, window after window, each in its panel order.
  std::size_t gauges = 0;
  // Slots run window after window, so their count equals the total of all windows' gauge lines.
  for (const PanelWindow& window : config.windows) gauges += window.gauges.size();
  const std::vector<PanelSlot>& slots = whole->session->slots();
  ASSERT_EQ(slots.size(), gauges);
  std::size_t at = 0;
  for (const PanelWindow& window : config.windows)
    for (const auto& line : window.gauges) {
      EXPECT_EQ(slots[at].window, &window) << line.module;
      // Instance numbers start at 1 and continue across the windows instead of restarting in each
      // one.
      EXPECT_EQ(slots[at].number, static_cast<int>(at) + 1);
      EXPECT_EQ(slots[at].line, line.line);
      ++at;
    }
  // The windows that can be drawn are shown, the default one first.
  ASSERT_FALSE(whole->shown.empty());
  EXPECT_EQ(whole->shown[whole->first_shown]->name, "Window00");
  for (const PanelWindow* window : whole->shown) EXPECT_NE(window->name, "") << "a window without a name";
}

// What a view of one window showed: its counts and a copy of its picture.
struct DrawnWindow {
  // The picture is a raw surface owned by whoever holds the DrawnWindow, and it must be destroyed
  // by hand.
  std::string name;
  int gauges = 0;
  int placeholders = 0;
  cairo_surface_t* picture = nullptr;
};

// Copies the painted picture into a surface of its own. The copy outlives the view and its
// session, which are both gone before the pictures are compared.
DrawnWindow drawn(const std::string& name, PanelView& view) {
  cairo_surface_t* painted = view.paint();
  cairo_surface_flush(painted);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(painted),
                                                     cairo_image_surface_get_height(painted));
  cairo_t* cr = cairo_create(copy);
  // SOURCE copies every pixel, alpha included, instead of blending it onto the new surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, painted, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return {name, static_cast<int>(view.gauge_count()), static_cast<int>(view.placeholder_count()), copy};
}

TEST(WholePanel, EachWindowIsDrawnAsItsOwnSessionDrawsIt) {
  std::ostringstream warnings;
  panel_host::Warnings quiet;
  // One host runs at a time: the whole panel's windows first, then each alone.
  std::vector<DrawnWindow> whole_windows;
  {
    const std::unique_ptr<OpenedSession> whole = panel_host::open_whole_panel(multi_window(), warnings);
    // Both the whole panel and each window alone get the same variable value before their single
    // frame, so they draw from the same state.
    whole->session->set_variable(74, 4250);
    whole->session->run_frame();
    for (const PanelWindow* window : whole->shown) {
      PanelView view(*whole->session, *window, 1.0, quiet);
      whole_windows.push_back(drawn(window->name, view));
    }
  }
  ASSERT_FALSE(whole_windows.empty());
  for (DrawnWindow& window : whole_windows) {
    {
      // Opened only after the whole panel's host has been destroyed, because only one host may run
      // at a time.
      const std::unique_ptr<OpenedSession> alone = panel_host::open_session(multi_window(window.name), warnings);
      alone->session->set_variable(74, 4250);
      alone->session->run_frame();
      PanelView alone_view(*alone->session, 1.0, quiet);
      const DrawnWindow by_itself = drawn(window.name, alone_view);
      EXPECT_EQ(window.gauges, by_itself.gauges) << window.name;
      EXPECT_EQ(window.placeholders, by_itself.placeholders) << window.name;
      EXPECT_TRUE(same_pixels(window.picture, by_itself.picture)) << window.name;
      cairo_surface_destroy(by_itself.picture);
    }
    cairo_surface_destroy(window.picture);
  }
}

TEST(WholePanel, AWindowNamedNarrowsItToThatWindow) {
  std::ostringstream warnings;
  const std::unique_ptr<OpenedSession> one =
      panel_host::open_whole_panel(multi_window("Radio Stack"), warnings);
  ASSERT_EQ(one->shown.size(), 1u);
  EXPECT_EQ(one->shown.front()->name, "Window01");
  EXPECT_EQ(one->session->slots().size(), one->shown.front()->gauges.size());
  EXPECT_EQ(one->session->slots().front().number, 1);
}

}  // namespace
