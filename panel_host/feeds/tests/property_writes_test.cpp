// What becomes of a write: sent, then confirmed by the value FlightGear
// reports, or failed when it reports another, none in time, or the
// connection ends. Every write ends one way or the other.
#include "feeds/property_writes.h"

#include <gtest/gtest.h>

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;
using Stage = WriteOutcome::Stage;

// A fixed point on FeedClock, so each timeout is checked at an exact offset rather than against
// the real clock.
const FeedClock::time_point kStart{std::chrono::seconds(1000)};
// Only the binding's property is used by these tests, because each test passes the value written
// to sent directly.
const KeyBinding kBaroUp{.name = "baro-up",
                         .key_event = 65883,
                         .command = PropertyCommand::adjust,
                         .property = "/instrumentation/altimeter/setting-inhg",
                         .step = 0.01};
// The property carries an explicit [0], which FlightGear leaves out when it reports the value
// back.
const KeyBinding kHobbs{.name = "hobbs",
                        .key_event = 1,
                        .command = PropertyCommand::assign,
                        .property = "/sim/time/hobbs/engine[0]",
                        .value = 0.0};

// Reduces outcomes to their stages, so a whole sequence can be checked in one assertion.
std::vector<Stage> stages(const std::vector<WriteOutcome>& outcomes) {
  std::vector<Stage> found;
  for (const WriteOutcome& outcome : outcomes) found.push_back(outcome.stage);
  return found;
}

TEST(PropertyWrites, TheReportedValueConfirmsTheWriteWaitingForIt) {
  PropertyWrites writes(2s);
  writes.sent(writes.start(kBaroUp), 29.93, kStart);
  writes.sent(writes.start(kBaroUp), 29.94, kStart);
  EXPECT_EQ(writes.waiting_value("/instrumentation/altimeter/setting-inhg"), PropertyValue(29.94));
  // A frame's update from before the set, then the answers (six decimals).
  writes.reported("/instrumentation/altimeter/setting-inhg", 29.92);
  writes.reported("/instrumentation/altimeter/setting-inhg", 29.930000);
  writes.reported("/instrumentation/altimeter/setting-inhg", 29.9400001);
  const std::vector<WriteOutcome> outcomes = writes.take(kStart + 10s);
  EXPECT_EQ(stages(outcomes), (std::vector{Stage::sent, Stage::sent, Stage::confirmed, Stage::confirmed}));
  EXPECT_EQ(outcomes[2].write, 1u);
  EXPECT_EQ(outcomes[2].answer, PropertyValue(29.93));
  EXPECT_EQ(outcomes[3].write, 2u);
  EXPECT_EQ(writes.waiting_value("/instrumentation/altimeter/setting-inhg"), std::nullopt);
  EXPECT_TRUE(writes.take(kStart + 20s).empty());
}

TEST(PropertyWrites, PathsMatchAsFlightGearWritesThemBack) {
  PropertyWrites writes(2s);
  writes.sent(writes.start(kHobbs), 0.0, kStart);
  // The report comes without the [0] and still confirms the write made to the [0] path.
  writes.reported("/sim/time/hobbs/engine", 0.0);
  EXPECT_EQ(stages(writes.take(kStart)), (std::vector{Stage::sent, Stage::confirmed}));
}

// Each write's timeout runs from its own send. At 1999 ms nothing has failed yet. At 2 s write 1
// fails and the reason quotes the last value reported, while write 2, sent at 1 s, still waits.
// When no value was reported at all, the reason says so and gives the timeout in seconds.
TEST(PropertyWrites, AWriteNotReportedInTimeFailsSayingWhatFlightGearHas) {
  PropertyWrites writes(2s);
  writes.sent(writes.start(kBaroUp), 29.93, kStart);
  writes.sent(writes.start(kBaroUp), 29.94, kStart + 1s);
  writes.reported("/instrumentation/altimeter/setting-inhg", 29.92);
  EXPECT_EQ(stages(writes.take(kStart + 1999ms)), (std::vector{Stage::sent, Stage::sent}));
  std::vector<WriteOutcome> outcomes = writes.take(kStart + 2s);
  ASSERT_EQ(stages(outcomes), std::vector{Stage::failed});
  EXPECT_EQ(outcomes[0].write, 1u);
  EXPECT_EQ(outcomes[0].reason,
            "FlightGear reports /instrumentation/altimeter/setting-inhg = 29.92, not 29.93");

  PropertyWrites silent(500ms);
  silent.sent(silent.start(kBaroUp), 29.93, kStart);
  outcomes = silent.take(kStart + 1s);
  ASSERT_EQ(stages(outcomes), (std::vector{Stage::sent, Stage::failed}));
  EXPECT_EQ(outcomes[1].reason,
            "FlightGear did not report /instrumentation/altimeter/setting-inhg within 0.5 s");
}

// fail ends a write that was never sent, with the reason it is given, and connection_ended fails
// every write still waiting. Outcomes come in the order they happened, so write 2's failure is
// listed before write 1's.
TEST(PropertyWrites, WritesWaitingWhenTheConnectionEndsFail) {
  PropertyWrites writes(2s);
  writes.sent(writes.start(kBaroUp), 29.93, kStart);
  writes.fail(writes.start(kBaroUp), "not connected to FlightGear");
  writes.connection_ended("FlightGear closed the connection");
  const std::vector<WriteOutcome> outcomes = writes.take(kStart);
  ASSERT_EQ(stages(outcomes), (std::vector{Stage::sent, Stage::failed, Stage::failed}));
  EXPECT_EQ(outcomes[1].write, 2u);
  EXPECT_EQ(outcomes[1].reason, "not connected to FlightGear");
  EXPECT_EQ(outcomes[2].write, 1u);
  EXPECT_EQ(outcomes[2].reason, "FlightGear closed the connection");
}

// Numbers that print the same at six decimals match, for example 0.1234567 and 0.123457. true
// matches 1.0, and a number written with an exponent matches its plain form.
TEST(PropertyWrites, ValuesCompareAsFlightGearPrintsThem) {
  EXPECT_TRUE(same_property_value(29.930000, 29.93));
  EXPECT_TRUE(same_property_value(0.123457, 0.1234567));
  EXPECT_FALSE(same_property_value(29.93, 29.94));
  EXPECT_TRUE(same_property_value(true, 1.0));
  EXPECT_TRUE(same_property_value(false, false));
  EXPECT_FALSE(same_property_value(true, false));
  EXPECT_TRUE(same_property_value(4.4442e+09, 4444200000.0));
}

}  // namespace
}  // namespace panel_host::feeds
