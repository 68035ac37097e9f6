// The panel thread in-process: frame sources run before frames on the panel
// thread, commands come back with results or exceptions, and none is taken
// once the thread has stopped.
#include "serve/panel_thread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "common/host_error.h"
#include "serve/window_streams.h"

namespace {

using namespace std::chrono_literals;
using panel_host::PanelState;

// The probe module and gauge are driven at 60 frames a second, which gives the short sleeps below
// many frames.
panel_host::ServeSettings probe_settings() {
  panel_host::ServeSettings settings;
  settings.source.source = PROBE_MODULE;
  settings.source.gauge = "Probe";
  settings.source.rate = 60;
  return settings;
}

TEST(PanelThread, FrameSourcesRunOnThePanelThreadBeforeEachFrame) {
  std::ostringstream warnings;  // outlives the panel thread, which may write to it
  panel_host::WindowStreams events;
  panel_host::PanelThread panel(events);
  panel_host::ServeSettings settings = probe_settings();
  std::thread::id source_thread;
  // The source runs on the panel thread before each frame. It writes the count the frame is about
  // to reach, so once a frame is done the value equals frames().
  settings.frame_sources.push_back([&](panel_host::Session& session) {
    source_thread = std::this_thread::get_id();
    session.set_variable(900, static_cast<double>(session.frames() + 1));
  });
  panel.start(settings, warnings);
  // At 60 frames a second, 200 ms is about twelve frames, which leaves room for the "more than
  // three" check on a loaded machine.
  std::this_thread::sleep_for(200ms);
  // call runs the lambda on the panel thread and hands back its result. Reading the value, the
  // count and the thread in one call takes all three from the same moment between frames.
  const auto [value, frames, thread] = panel.call([](PanelState& state) {
    return std::tuple(state.session().variable(900), state.session().frames(), std::this_thread::get_id());
  });
  EXPECT_EQ(value, static_cast<double>(frames)) << "the source ran before the last frame";
  EXPECT_GT(frames, 3u);
  EXPECT_EQ(source_thread, thread);
  EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(PanelThread, CommandsAnswerTheirExceptionsAndNothingAfterStop) {
  std::ostringstream warnings;
  panel_host::WindowStreams events;
  panel_host::PanelThread panel(events);
  panel.start(probe_settings(), warnings);
  // The mouse command throws inside the panel thread, and call rethrows that HttpError in the
  // calling thread.
  EXPECT_THROW(
      panel.call([](PanelState& state) { return state.mouse(5, 0, 0, panel_host::MouseAction::Down); }),
      panel_host::net::HttpError);
  panel.stop();
  // Once stop has returned, call throws PanelStopped instead of waiting for a thread that no
  // longer takes commands.
  EXPECT_THROW(panel.call([](PanelState& state) { return state.session().frames(); }),
               panel_host::PanelStopped);
}

TEST(PanelThread, ABadSourceIsReportedFromStart) {
  std::ostringstream warnings;
  panel_host::WindowStreams events;
  panel_host::PanelThread panel(events);
  panel_host::ServeSettings settings = probe_settings();
  settings.source.gauge = "NoSuchGauge";
  // An unknown gauge makes start itself throw HostError, so the caller learns of the bad source
  // before any frame runs.
  EXPECT_THROW(panel.start(settings, warnings), panel_host::HostError);
}

}  // namespace
