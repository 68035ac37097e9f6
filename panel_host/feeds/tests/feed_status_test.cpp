// A feed's clock work: records in the last second, the age of the newest,
// live or lost, and how far the newest record trails the simulation.
#include "feeds/feed_status.h"

#include <gtest/gtest.h>

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;

const FeedClock::time_point kStart{std::chrono::seconds(1000)};

TEST(FeedTiming, CountsTheLastSecondAndAgesFromTheNewestArrival) {
  FeedTiming timing;
  EXPECT_EQ(timing.state(kStart, 1s), FeedState::connecting);
  EXPECT_EQ(timing.age(kStart), std::nullopt);
  for (int i = 0; i < 20; ++i) timing.arrived(kStart + i * 50ms, std::nullopt);
  const FeedClock::time_point last = kStart + 950ms;
  EXPECT_EQ(timing.records(), 20u);
  EXPECT_EQ(timing.records_per_second(last), 20.0);
  EXPECT_EQ(timing.records_per_second(last + 500ms), 10.0);
  EXPECT_EQ(timing.age(last + 250ms), 0.25);
  EXPECT_EQ(timing.sim_lag(last), std::nullopt);
  EXPECT_EQ(timing.state(last + 1s, 1s), FeedState::live);
  EXPECT_EQ(timing.state(last + 1001ms, 1s), FeedState::lost);
  EXPECT_EQ(timing.records_per_second(last + 2s), 0.0);
}

TEST(FeedTiming, SimulationLagIsTheAgePlusAnyDelayOverTheBestOfTheLastTenSeconds) {
  FeedTiming timing;
  // Records on time: 20 a second, simulation time keeping step with arrival.
  for (int i = 0; i < 40; ++i) timing.arrived(kStart + i * 50ms, 100.0 + i * 0.05);
  FeedClock::time_point now = kStart + 39 * 50ms + 30ms;
  EXPECT_NEAR(*timing.sim_lag(now), 0.03, 1e-9);
  // One held up 0.4 s on the way (sent at 102.0, arriving 0.45 s after the last).
  timing.arrived(kStart + 39 * 50ms + 450ms, 102.0);
  now = kStart + 39 * 50ms + 450ms;
  EXPECT_NEAR(*timing.sim_lag(now), 0.4, 1e-6);
  // The simulation starts again from 0: the old timing says nothing about it.
  timing.arrived(now + 50ms, 0.5);
  EXPECT_NEAR(*timing.sim_lag(now + 50ms), 0.0, 1e-9);
  // Ten seconds on, the delays before are forgotten.
  for (int i = 1; i <= 220; ++i)
    timing.arrived(now + 50ms + i * 50ms, 0.5 + i * 0.05 - (i > 200 ? 0.2 : 0.0));
  EXPECT_NEAR(*timing.sim_lag(now + 50ms + 220 * 50ms), 0.2, 1e-6);
}

TEST(FeedStatus, StatesHaveTheirWords) {
  EXPECT_EQ(feed_state_name(FeedState::live), "live");
  EXPECT_EQ(feed_state_name(FeedState::lost), "lost");
  EXPECT_EQ(feed_state_name(FeedState::connecting), "connecting");
}

}  // namespace
}  // namespace panel_host::feeds
