// A replay's timeline against a gauge session: when each line is carried
// out at each speed, the end, the loop, and a seek, frame by frame. A
// recording read back as a replay gives the changes at the frames they were
// made.
#include "feeds/script_replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/host_error.h"
#include "feeds/session_recorder.h"
#include "runtime/host.h"
#include "script/script_runner.h"

namespace {

using panel_host::feeds::ScriptReplay;

struct Replayed {
  panel_host::Host host;
  panel_host::Session session{host, CORVEL1_MODULE, "Altimetro"};
  panel_host::NoEvents no_events;
  panel_host::ScriptRunner runner{session, no_events};

  // The altitude before each of `frames` frames, the replay's lines for that
  // frame carried out.
  std::vector<double> play(ScriptReplay& replay, int frames) {
    std::vector<double> seen;
    for (int i = 0; i < frames; ++i) {
      EXPECT_FALSE(replay.before_frame(runner).has_value());
      seen.push_back(session.variable(74));
      session.run_frame();
    }
    return seen;
  }
};

// 18 frames a second: the second line is due at frame 9, the third at 27,
// and the replay lasts 45 frames.
const char* const kClimb = "set 74 100\nwait 0.5\nset 74 200\nwait 1\nset 74 300\nwait 1\n";

std::vector<double> steps(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> values;
  for (const auto& [count, value] : runs) values.insert(values.end(), static_cast<std::size_t>(count), value);
  return values;
}

TEST(ScriptReplay, CarriesOutEachLineBeforeTheFrameItsTimeFallsOn) {
  Replayed replayed;
  std::istringstream script(kClimb);
  ScriptReplay replay(script, "climb.script", 18);
  EXPECT_DOUBLE_EQ(replay.duration(), 2.5);
  EXPECT_EQ(replayed.play(replay, 30), steps({{9, 100}, {18, 200}, {3, 300}}));
}

TEST(ScriptReplay, AtDoubleSpeedMovesTwoFramesEachFrame) {
  Replayed replayed;
  std::istringstream script(kClimb);
  ScriptReplay replay(script, "climb.script", 18);
  replay.set_speed(2);
  EXPECT_EQ(replayed.play(replay, 16), steps({{5, 100}, {9, 200}, {2, 300}}));
}

TEST(ScriptReplay, PausesAtTheEndOrStartsAgainWhenItLoops) {
  Replayed replayed;
  std::istringstream script(kClimb);
  ScriptReplay replay(script, "climb.script", 18);
  replayed.play(replay, 46);
  EXPECT_FALSE(replay.playing());
  EXPECT_DOUBLE_EQ(replay.position(), 2.5);

  std::istringstream again(kClimb);
  ScriptReplay looping(again, "climb.script", 18);
  looping.set_loop(true);
  const std::vector<double> seen = replayed.play(looping, 56);
  EXPECT_TRUE(looping.playing());
  // Frame 45 is the loop's frame 0.
  EXPECT_EQ(std::vector<double>(seen.begin() + 44, seen.end()), steps({{1, 300}, {9, 100}, {2, 200}}));
}

TEST(ScriptReplay, SeekRunsTheFramesAndStopsBeforeTheLinesOfItsTime) {
  Replayed replayed;
  std::istringstream script(kClimb);
  ScriptReplay replay(script, "climb.script", 18);
  const std::uint64_t frames = replayed.session.frames();
  EXPECT_FALSE(replay.seek(0.5, replayed.runner, replayed.session).has_value());
  EXPECT_EQ(replayed.session.frames() - frames, 9u);
  EXPECT_DOUBLE_EQ(replayed.session.variable(74), 100);
  EXPECT_EQ(replayed.play(replay, 1), steps({{1, 200}}));
  // Past the end it lands at the end.
  replay.seek(100, replayed.runner, replayed.session);
  EXPECT_DOUBLE_EQ(replay.position(), 2.5);
}

TEST(ScriptReplay, AFailingLineIsNamedAndSkipped) {
  Replayed replayed;
  std::istringstream script("set 74 100\nbogus 1\nset 74 150\nwait 1\n");
  ScriptReplay replay(script, "odd.script", 18);
  const std::optional<std::string> failed = replay.before_frame(replayed.runner);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->rfind("odd.script:2: ", 0), 0u) << *failed;
  EXPECT_DOUBLE_EQ(replayed.session.variable(74), 150);
}

TEST(ScriptReplay, ABadWaitIsRefusedWithItsLine) {
  std::istringstream script("set 74 1\nwait -1\n");
  try {
    ScriptReplay replay(script, "bad.script", 18);
    FAIL() << "read";
  } catch (const panel_host::HostError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("bad.script:2: ", 0), 0u) << error.what();
  }
}

TEST(SessionRecorder, ReplaysToTheSameChangesAtTheSameFrames) {
  const std::string path = std::string(OUTPUT_DIR) + "/recorded_" + std::to_string(::getpid()) + ".script";
  const std::vector<double> altitudes = steps({{3, 0}, {4, 500}, {1, 510}, {6, 510}, {2, 800.125}});
  {
    panel_host::HostVariables variables;
    panel_host::feeds::SessionRecorder recorder(path, 18);
    for (const double altitude : altitudes) {
      if (altitude != 0) variables.set(74, altitude);
      recorder.before_frame(variables);
    }
  }
  Replayed replayed;
  std::ifstream recording(path);
  ScriptReplay replay(recording, path, 18);
  // Recorded from the first change on, to the end.
  EXPECT_EQ(replayed.play(replay, 13), std::vector<double>(altitudes.begin() + 3, altitudes.end()));
  EXPECT_DOUBLE_EQ(replay.duration(), 13.0 / 18);
  std::filesystem::remove(path);
}

}  // namespace
