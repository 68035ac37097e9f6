// The web-server feed against a fake FlightGear that plays a recorded
// session: subscriptions, updates, knobs that write and FlightGear's echo,
// writes that fail, junk, and a FlightGear that quits, closes, never
// answers or falls silent.
#include "feeds/web_server_feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/host_error.h"
#include "fake_flightgear.h"

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;
using testing::FakeFlightGear;
using testing::FakeFlightGearOptions;
using Mode = FakeFlightGearOptions::Mode;

// The mapping every feed in this file reads. Each chunk's node is the property the feed watches,
// and its format and type shape the value as a generic-protocol output would. Event 65883 is bound
// twice: the binding with a gauge applies only to a press from that gauge, the other to any other
// gauge. The last two bindings name a property the fake keeps read-only and one it does not have.
// The feed-lost failure is what lost_failures returns.
const std::string kMapping = R"(<PropertyList><generic><output>
 <var_separator>,</var_separator>
 <chunk><name>t</name><node>/sim/time/elapsed-sec</node><type>double</type><format>%.3f</format>
  <variable>time</variable></chunk>
 <chunk><name>alt</name><node>/instrumentation/altimeter/indicated-altitude-ft</node><type>float</type>
  <format>%.2f</format><variable>74</variable></chunk>
 <chunk><name>turn</name><node>/instrumentation/turn-indicator/indicated-turn-rate</node><type>float</type>
  <format>%.4f</format><variable>70</variable><variable-factor>546</variable-factor></chunk>
 <chunk><name>inhg</name><node>/instrumentation/altimeter/setting-inhg</node><type>float</type>
  <format>%.3f</format><variable>76</variable></chunk>
 <chunk><name>hour</name><node>/sim/time/utc/hour</node><type>int</type><format>%d</format>
  <variable>3</variable></chunk>
</output></generic>
<key-bindings>
 <key><name>baro-up</name><event>65883</event><binding><command>property-adjust</command>
  <property>/instrumentation/altimeter/setting-inhg</property><step>0.01</step><min>28</min><max>31</max></binding></key>
 <key><name>hpa-up</name><event>65883</event><gauge>ID_Norva_AltimMtr</gauge><binding>
  <command>property-adjust</command><property>/instrumentation/altimeter/setting-hpa</property><step>1</step>
 </binding></key>
 <key><name>power</name><event>100</event><binding><command>property-toggle</command>
  <property>/instrumentation/altimeter/serviceable</property></binding></key>
 <key><name>standard</name><event>101</event><binding><command>property-assign</command>
  <property>/instrumentation/altimeter/setting-inhg</property><value>29.92</value></binding></key>
 <key><name>ball</name><event>102</event><binding><command>property-assign</command>
  <property>/instrumentation/slip-skid-ball/indicated-slip-skid</property><value>0</value></binding></key>
 <key><name>nowhere</name><event>103</event><binding><command>property-toggle</command>
  <property>/no/such/switch</property></binding></key>
</key-bindings>
<feed-lost><failure>20</failure></feed-lost>
</PropertyList>
)";

// The properties the feed must watch, in the order it sends them: the chunks' nodes, then the
// bindings' properties. setting-inhg appears once, although both a chunk and two bindings name it.
// The time chunk's node is not in the list.
const std::vector<std::string> kWatched = {"/instrumentation/altimeter/indicated-altitude-ft",
                                           "/instrumentation/turn-indicator/indicated-turn-rate",
                                           "/instrumentation/altimeter/setting-inhg",
                                           "/sim/time/utc/hour",
                                           "/instrumentation/altimeter/setting-hpa",
                                           "/instrumentation/altimeter/serviceable",
                                           "/instrumentation/slip-skid-ball/indicated-slip-skid",
                                           "/no/such/switch"};

// Short timings, so that retries, timeouts and losses happen within a test's few seconds.
const WebServerFeedSettings kQuick{.retry_after = 100ms,
                                   .lost_after = 300ms,
                                   .timeouts = {.connect = 300ms, .idle = 600ms, .close = 100ms},
                                   .answer_timeout = 500ms,
                                   .probe_after = 100ms};

// Gives the toggle binding a boolean to flip, and sets update-interval-secs to 0 so no pacing
// advice appears. It also keeps the slip-skid property read-only, so a write to it is not taken.
FakeFlightGearOptions with_altimeter_switch(FakeFlightGearOptions options = {}) {
  options.extra["/instrumentation/altimeter/serviceable"] = {
      .name = "serviceable", .type = "bool", .value = "true"};
  // Started with --prop:/sim/http/property-websocket/update-interval-secs=0.
  options.extra["/sim/http/property-websocket/update-interval-secs"] = {
      .name = "update-interval-secs", .type = "double", .value = "0"};
  options.read_only = {"/instrumentation/slip-skid-ball/indicated-slip-skid"};
  return options;
}

std::unique_ptr<WebServerFeed> feed_from(const FakeFlightGear& flightgear,
                                         const WebServerFeedSettings& settings = kQuick) {
  // The feed connects on its own after construction; the tests only wait for what it sends and
  // gives.
  return std::make_unique<WebServerFeed>(parse_generic_protocol(kMapping, "c172p.xml"),
                                         parse_web_server_address(flightgear.address()), settings);
}

bool wait_for(const std::function<bool()>& done) {
  // A thousand tries 10 ms apart, about ten seconds, then one last check.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// The variables a feed gave, every value of each in order.
class History {
 public:
  // Holds a reference, so the feed must outlive the History.
  explicit History(Feed& feed) : feed_(feed) {}
  void take() {
    // Drains every record waiting, because each one poll returns is gone from the feed. A record
    // without a time adds values but no time.
    while (std::optional<DecodedRecord> record = feed_.poll()) {
      for (const VariableValue& value : record->values) values_[value.id].push_back(value.value);
      if (record->time) times_.push_back(*record->time);
    }
  }
  bool has(std::uint32_t id) {
    take();
    return values_.contains(id);
  }
  // operator[] adds an empty list for an id not yet seen, and after that has() reports the id.
  // Call has() first when presence matters.
  const std::vector<double>& of(std::uint32_t id) {
    take();
    return values_[id];
  }
  std::optional<double> newest(std::uint32_t id) {
    take();
    const auto found = values_.find(id);
    // Empty until the feed has given the id a value.
    if (found == values_.end() || found->second.empty()) return std::nullopt;
    return found->second.back();
  }
  const std::vector<double>& times() { return times_; }

 private:
  Feed& feed_;
  std::map<std::uint32_t, std::vector<double>> values_;
  std::vector<double> times_;
};

// Write outcomes gathered until `count` came.
std::vector<WriteOutcome> outcomes(Feed& feed, std::size_t count) {
  std::vector<WriteOutcome> all;
  // Gathers until `count` outcomes arrive or wait_for gives up. The result may be shorter, which
  // is why callers check its size.
  wait_for([&] {
    for (WriteOutcome& outcome : feed.take_write_outcomes()) all.push_back(std::move(outcome));
    return all.size() >= count;
  });
  return all;
}

std::vector<std::string> commands(const FakeFlightGear& flightgear, const std::string& command) {
  std::vector<std::string> found;
  for (const std::string& message : flightgear.received())
    if (message.find("\"command\":\"" + command + "\"") != std::string::npos) found.push_back(message);
  return found;
}

std::string node_message(const std::string& command, const std::string& node) {
  // nlohmann::json keeps object keys sorted by default, so "command" always comes before "node".
  // The text can then be compared with what the fake received.
  return nlohmann::json{{"command", command}, {"node", node}}.dump();
}

// The recorded values of a path as FlightGear printed them.
std::vector<double> recorded_values(const std::string& path) {
  std::vector<double> values;
  for (const std::string& text : FakeFlightGear::recorded_updates()) {
    const nlohmann::json message = nlohmann::json::parse(text);
    // Only updates for `path`. The "value" field is converted to double.
    if (message["path"] == path) values.push_back(message["value"]);
  }
  return values;
}

// FlightGear's generic protocol for a float chunk: (float), then printf.
double as_float_chunk(double value, const char* format, double factor = 1) {
  char text[64];
  // The value goes through float, is scaled, goes through float again, then is printed. Parsing
  // the text back gives what the feed should produce. For example, 3000.456 as a float printed
  // with "%.2f" reads back as 3000.46.
  std::snprintf(text, sizeof text, format,
                static_cast<double>(static_cast<float>(static_cast<float>(value) * factor)));
  return std::stod(text);
}

TEST(WebServerFeed, SubscribesToEveryPropertyThenAsksEachOnce) {
  FakeFlightGear flightgear(with_altimeter_switch());
  const auto feed = feed_from(flightgear);
  // One query for the update interval, then one addListener and one get for each of the eight
  // watched properties: 17 messages.
  ASSERT_TRUE(wait_for([&] { return flightgear.received().size() >= 2 * kWatched.size() + 1; }));
  std::vector<std::string> expected{node_message("get", "/sim/http/property-websocket/update-interval-secs")};
  for (const std::string& node : kWatched) expected.push_back(node_message("addListener", node));
  for (const std::string& node : kWatched) expected.push_back(node_message("get", node));
  EXPECT_EQ(flightgear.received(), expected);
  EXPECT_EQ(feed->name(), flightgear.address());
}

TEST(WebServerFeed, TurnsUpdatesIntoVariablesAsTheMappingSays) {
  FakeFlightGear flightgear(with_altimeter_switch());
  const auto feed = feed_from(flightgear);
  History history(*feed);
  // Altitude updates arrive often. The setting and the hour arrive once, from the gets.
  ASSERT_TRUE(wait_for([&] { return history.of(74).size() >= 5 && history.has(3) && history.has(76); }));

  // Every value the feed gave is a recorded one, converted as FlightGear's
  // generic protocol would have sent it with this mapping.
  std::set<double> altitudes;
  for (double value : recorded_values("/instrumentation/altimeter/indicated-altitude-ft"))
    altitudes.insert(as_float_chunk(value, "%.2f"));
  for (double value : history.of(74)) EXPECT_TRUE(altitudes.contains(value)) << value;
  std::set<double> turns;
  for (double value : recorded_values("/instrumentation/turn-indicator/indicated-turn-rate"))
    turns.insert(as_float_chunk(value, "%.4f") * 546);
  for (double value : history.of(70)) EXPECT_TRUE(turns.contains(value)) << value;
  EXPECT_EQ(history.of(76).front(), 29.92);
  EXPECT_EQ(history.of(3).front(), 7);
  ASSERT_FALSE(history.times().empty());
  EXPECT_GE(history.times().front(), 20.758);

  const FeedStatus status = feed->status();
  EXPECT_EQ(status.source, flightgear.address());
  EXPECT_EQ(status.state, FeedState::live);
  EXPECT_EQ(status.sender, "127.0.0.1:" + std::to_string(flightgear.port()));
  EXPECT_GE(status.records, 5u);
  EXPECT_GT(status.records_per_second, 0);
  ASSERT_TRUE(status.sim_lag.has_value());
  EXPECT_EQ(status.skipped, 0u) << status.last_skip;
  EXPECT_FALSE(status.paused);
  // No advice, because the options set the update interval to 0.
  EXPECT_EQ(status.advice, "");
  // The failure listed under feed-lost in the mapping.
  EXPECT_EQ(feed->lost_failures(), std::vector<std::int32_t>{20});
}

// Unset, FlightGear's pacing misses changes above 20 frames a second: the
// status says how to start it.
TEST(WebServerFeed, AdvisesWhenFlightGearPacesItsUpdates) {
  // Default options leave the update interval unset, so the advice must appear.
  FakeFlightGear flightgear;
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(74); }));
  EXPECT_EQ(feed->status().advice,
            "FlightGear sends changes at most 20 times a second and misses those between: start it with "
            "--prop:/sim/http/property-websocket/update-interval-secs=0");
}

// FlightGear sends no updates while paused, but answers: the feed is live,
// and says paused.
TEST(WebServerFeed, APausedFlightGearIsPausedNotLost) {
  // The fake stops its updates after three frames but keeps answering.
  FakeFlightGear flightgear(with_altimeter_switch({.pause_after_frames = 3}));
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(74) && feed->status().paused; }));
  // Long after the last record, past the lost time and the rate's second.
  std::this_thread::sleep_for(1200ms);
  const FeedStatus status = feed->status();
  EXPECT_EQ(status.state, FeedState::live);
  EXPECT_TRUE(status.paused);
  // The age keeps growing while paused. The rate falls to 0, and the state still stays live.
  EXPECT_GT(*status.age, 1.2);
  EXPECT_EQ(status.records_per_second, 0);
  const std::vector<std::string> asked = commands(flightgear, "get");
  // The feed asks /sim/freeze/master, which is how it can tell paused from lost.
  EXPECT_NE(std::find(asked.begin(), asked.end(), node_message("get", "/sim/freeze/master")), asked.end());
}

// FlightGear sends nothing for a path another connection watched before in
// the same session until it changes: the get brings the value anyway.
TEST(WebServerFeed, AsksForValuesThatWouldNotComeByThemselves) {
  // In this mode the fake sends no update for a path until it changes, so only the initial get can
  // bring the value.
  FakeFlightGear flightgear(with_altimeter_switch({.mode = Mode::watched_before}));
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(76) && history.has(3); }));
  // Exactly one value each: the answer to the get, and nothing more.
  EXPECT_EQ(history.of(76), std::vector<double>{29.92});
  EXPECT_EQ(history.of(3), std::vector<double>{7});
}

TEST(WebServerFeed, AKnobWritesThePropertyAndFlightGearsEchoConfirmsIt) {
  FakeFlightGear flightgear(with_altimeter_switch());
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(76); }));

  EXPECT_FALSE(feed->press(65884, "Altimetro"));  // not bound
  ASSERT_TRUE(feed->press(65883, "Altimetro"));
  // Each write gives two outcomes, first sent, then confirmed once the fake reports the value.
  std::vector<WriteOutcome> seen = outcomes(*feed, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].stage, WriteOutcome::Stage::sent);
  EXPECT_EQ(seen[0].write, 1u);
  EXPECT_EQ(seen[0].key_event, 65883u);
  EXPECT_EQ(seen[0].binding, "baro-up");
  EXPECT_EQ(seen[0].property, "/instrumentation/altimeter/setting-inhg");
  // The reported 29.92 plus the binding's step of 0.01.
  EXPECT_EQ(seen[0].value, PropertyValue(29.93));
  EXPECT_EQ(seen[1].stage, WriteOutcome::Stage::confirmed);
  EXPECT_EQ(seen[1].write, 1u);
  EXPECT_EQ(seen[1].answer, PropertyValue(29.93));
  EXPECT_EQ(commands(flightgear, "set"),
            std::vector<std::string>{
                R"({"command":"set","node":"/instrumentation/altimeter/setting-inhg","value":29.93})"});
  // The fake stores the value as six-decimal text.
  EXPECT_EQ(flightgear.value_of("/instrumentation/altimeter/setting-inhg"), "29.930000");
  // The gauge follows FlightGear's value, not the knob's.
  ASSERT_TRUE(wait_for([&] { return history.newest(76) == 29.93; }));

  // Steps pressed before FlightGear answers add up; the metric altimeter's
  // knob sends the same event and sets hPa.
  ASSERT_TRUE(feed->press(65883, "Altimetro"));
  ASSERT_TRUE(feed->press(65883, "Altimetro"));
  // The same event from this gauge picks the binding tied to it and writes setting-hpa as write 4.
  // The 101 press assigns 29.92 as write 5.
  ASSERT_TRUE(feed->press(65883, "ID_Norva_AltimMtr"));
  ASSERT_TRUE(feed->press(101, "Altimetro"));
  seen = outcomes(*feed, 8);
  ASSERT_EQ(seen.size(), 8u);
  std::map<std::uint64_t, WriteOutcome> confirmed;
  for (const WriteOutcome& outcome : seen) {
    EXPECT_NE(outcome.stage, WriteOutcome::Stage::failed) << outcome.reason;
    if (outcome.stage == WriteOutcome::Stage::confirmed) confirmed[outcome.write] = outcome;
  }
  // Four writes, each sent and then confirmed, give eight outcomes.
  ASSERT_EQ(confirmed.size(), 4u);
  EXPECT_EQ(confirmed[2].value, PropertyValue(29.94));
  EXPECT_EQ(confirmed[3].value, PropertyValue(29.95));
  EXPECT_EQ(confirmed[4].property, "/instrumentation/altimeter/setting-hpa");
  EXPECT_EQ(confirmed[4].value, PropertyValue(1014.207481));
  EXPECT_EQ(confirmed[5].value, PropertyValue(29.92));
  // The assignment was the last write, so the setting ends where it began.
  EXPECT_EQ(flightgear.value_of("/instrumentation/altimeter/setting-inhg"), "29.920000");

  // A switch toggles from the value FlightGear reported.
  ASSERT_TRUE(feed->press(100, "Altimetro"));
  // The fake started the switch at "true", so the toggle writes false.
  seen = outcomes(*feed, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].stage, WriteOutcome::Stage::confirmed);
  EXPECT_EQ(seen[1].answer, PropertyValue(false));
  EXPECT_EQ(flightgear.value_of("/instrumentation/altimeter/serviceable"), "false");
}

TEST(WebServerFeed, AWriteThatCannotBeDoneOrIsNotTakenFailsWithTheReason) {
  FakeFlightGear flightgear(with_altimeter_switch());
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(76); }));

  // FlightGear has no value to toggle.
  ASSERT_TRUE(feed->press(103, ""));
  std::vector<WriteOutcome> seen = outcomes(*feed, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].stage, WriteOutcome::Stage::failed);
  EXPECT_EQ(seen[0].reason, "the value of /no/such/switch is not known yet");

  // FlightGear keeps its own value (the flight model writes this one).
  ASSERT_TRUE(feed->press(102, ""));
  // The write is sent, but the fake keeps its own value, so the confirmation turns into a failure
  // giving both values.
  seen = outcomes(*feed, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].stage, WriteOutcome::Stage::sent);
  EXPECT_EQ(seen[1].stage, WriteOutcome::Stage::failed);
  EXPECT_TRUE(
      seen[1].reason.starts_with("FlightGear reports /instrumentation/slip-skid-ball/indicated-slip-skid = "))
      << seen[1].reason;
  EXPECT_TRUE(seen[1].reason.ends_with(", not 0")) << seen[1].reason;
}

TEST(WebServerFeed, WritesWaitingWhenTheConnectionEndsFail) {
  FakeFlightGear flightgear({.mode = Mode::silent});
  // Retries and the answer wait are ten seconds, longer than the test, so the write's failure can
  // only come from the connection ending.
  const auto feed = feed_from(flightgear, {.retry_after = 10s,
                                           .lost_after = 300ms,
                                           .timeouts = {.connect = 300ms, .idle = 0ms, .close = 100ms},
                                           .answer_timeout = 10s});
  ASSERT_TRUE(wait_for([&] { return flightgear.opened() == 1; }));
  ASSERT_TRUE(wait_for([&] {
    // Connected once the feed sent its subscriptions.
    return commands(flightgear, "get").size() > kWatched.size();
  }));
  ASSERT_TRUE(feed->press(101, "Altimetro"));
  // The write is still waiting when the fake stops, and the connection's end fails it.
  flightgear.stop();
  const std::vector<WriteOutcome> seen = outcomes(*feed, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].stage, WriteOutcome::Stage::sent);
  EXPECT_EQ(seen[1].stage, WriteOutcome::Stage::failed);
  EXPECT_NE(seen[1].reason.find("before FlightGear reported the value"), std::string::npos) << seen[1].reason;
}

TEST(WebServerFeed, MalformedMessagesAreSkippedAndTheFeedGoesOn) {
  const std::vector<std::string> junk = {
      "hello",
      R"({"path":)",
      "[]",
      "{}",
      R"({"path":42})",
      R"({"path":"/instrumentation/altimeter/indicated-altitude-ft","value":null,"type":"double","index":0,"ts":1.0,"nChildren":0})",
      R"({"path":"/instrumentation/altimeter/indicated-altitude-ft","value":"high","type":"string","index":0,"ts":1.0,"nChildren":0})",
      R"({"path":"/not/in/the/mapping","value":1,"type":"int","index":0,"ts":1.0,"nChildren":0})"};
  // The fake sends these eight messages among its updates.
  FakeFlightGear flightgear(with_altimeter_switch({.junk = junk}));
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.of(74).size() >= 3; }));
  const FeedStatus status = feed->status();
  // Each junk message is skipped once. last_skip is the reason for the last message.
  EXPECT_EQ(status.skipped, junk.size());
  EXPECT_EQ(status.last_skip, "an update for /not/in/the/mapping, which the mapping does not name");
  EXPECT_EQ(status.state, FeedState::live);
  // Junk does not make the feed reconnect.
  EXPECT_EQ(flightgear.opened(), 1);
}

TEST(WebServerFeed, IsLostWhenFlightGearQuitsAndComesBackWhenItReturns) {
  FakeFlightGear flightgear(with_altimeter_switch());
  const auto feed = feed_from(flightgear);
  History history(*feed);
  ASSERT_TRUE(wait_for([&] { return history.has(74) && feed->status().state == FeedState::live; }));

  flightgear.stop();
  ASSERT_TRUE(wait_for([&] { return feed->status().state == FeedState::lost; }));
  // Why: the connection dropped, or (once it tried again) refused.
  const FeedStatus lost = feed->status();
  // Which message shows depends on whether the feed has already tried again when the status is
  // read.
  EXPECT_TRUE(lost.problem.find("dropped the connection") != std::string::npos ||
              lost.problem == "127.0.0.1:" + std::to_string(flightgear.port()) + ": Connection refused")
      << lost.problem;
  // While lost, a press is still accepted, and its write fails with the reason the feed is not
  // connected.
  ASSERT_TRUE(feed->press(101, "Altimetro"));
  const std::vector<WriteOutcome> seen = outcomes(*feed, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].stage, WriteOutcome::Stage::failed);
  EXPECT_TRUE(seen[0].reason.starts_with("not connected to FlightGear: ")) << seen[0].reason;

  flightgear.start();
  const std::size_t before = history.of(74).size();
  ASSERT_TRUE(wait_for([&] { return history.of(74).size() > before + 2; }));
  EXPECT_EQ(feed->status().state, FeedState::live);
  // A second connection, with every property subscribed again, hence twice the addListener
  // messages.
  EXPECT_EQ(flightgear.opened(), 2);
  EXPECT_EQ(commands(flightgear, "addListener").size(), 2 * kWatched.size());
}

TEST(WebServerFeed, AFlightGearThatNeverAnswersIsTriedAgainAndSaidSo) {
  FakeFlightGear flightgear({.mode = Mode::never_answers});
  const auto feed = feed_from(flightgear);
  // Three accepted connections mean the feed timed out and tried again at least twice.
  ASSERT_TRUE(wait_for([&] { return flightgear.accepted() >= 3; }));
  const FeedStatus status = feed->status();
  EXPECT_EQ(status.state, FeedState::connecting);
  // 0.3 s is kQuick's connect timeout.
  EXPECT_EQ(status.problem, "127.0.0.1:" + std::to_string(flightgear.port()) + ": no answer within 0.3 s");
  EXPECT_EQ(feed->poll(), std::nullopt);
  ASSERT_TRUE(feed->press(65883, "Altimetro"));
  const std::vector<WriteOutcome> seen = outcomes(*feed, 1);
  ASSERT_EQ(seen.size(), 1u);
  // A write's failure carries the same problem the status reports.
  EXPECT_EQ(seen[0].reason, "not connected to FlightGear: " + status.problem);
}

TEST(WebServerFeed, AServerThatClosesOrFallsSilentIsConnectedAgain) {
  {
    // The fake closes each connection after three frames, so three openings mean the feed
    // reconnected at least twice.
    FakeFlightGear flightgear(with_altimeter_switch({.close_after_frames = 3}));
    const auto feed = feed_from(flightgear);
    History history(*feed);
    ASSERT_TRUE(wait_for([&] { return flightgear.opened() >= 3; }));
    EXPECT_GE(commands(flightgear, "addListener").size(), 2 * kWatched.size());
    EXPECT_TRUE(history.has(74));
  }
  {
    FakeFlightGear flightgear({.mode = Mode::silent});
    const auto feed = feed_from(flightgear);
    // A fake that accepts but never sends is connected to again, and the feed never becomes live.
    ASSERT_TRUE(wait_for([&] { return flightgear.opened() >= 2; }));
    EXPECT_EQ(feed->status().state, FeedState::connecting);
  }
}

TEST(WebServerFeed, AMappingThatWatchesNothingIsRefused) {
  // Only the time chunk, which has no node, so there is no property to watch.
  const std::string empty = R"(<PropertyList><generic><output>
   <chunk><name>t</name><type>double</type><format>%f</format><variable>time</variable></chunk>
  </output></generic></PropertyList>)";
  EXPECT_THROW(WebServerFeed(parse_generic_protocol(empty, "empty.xml"),
                             parse_web_server_address("http://127.0.0.1:1")),
               HostError);
}

// One address text and what parsing must give. A null `host` means the text must be refused.
struct WebAddressCase {
  const char* text;
  const char* host;  // nullptr: refused
  std::uint16_t port;
};
// Lets googletest show the address text instead of the struct's bytes.
void PrintTo(const WebAddressCase& c, std::ostream* out) {
  *out << c.text;
}

class WebServerAddressTest : public ::testing::TestWithParam<WebAddressCase> {};

TEST_P(WebServerAddressTest, ParsesOrRefuses) {
  const WebAddressCase& c = GetParam();
  if (!c.host) {
    EXPECT_THROW(parse_web_server_address(c.text), HostError);
    return;
  }
  const WebServerAddress address = parse_web_server_address(c.text);
  EXPECT_EQ(address.host, c.host);
  EXPECT_EQ(address.port, c.port);
}

// A host name stays as written, and the port defaults to 80. A trailing "/" is accepted, but any
// longer path is refused. IPv6 needs closed brackets. Refused are: no scheme, ws and https, an
// empty host, an empty port, port 0, a port above 65535, and trailing letters.
const WebAddressCase kWebAddresses[] = {
    {"http://127.0.0.1:8080", "127.0.0.1", 8080},
    {"http://127.0.0.1:8080/", "127.0.0.1", 8080},
    {"http://localhost:8080", "localhost", 8080},
    {"http://flightgear.local", "flightgear.local", 80},
    {"http://[::1]:8080", "::1", 8080},
    {"http://[::1]", "::1", 80},
    {"127.0.0.1:8080", nullptr, 0},
    {"ws://127.0.0.1:8080", nullptr, 0},
    {"https://127.0.0.1:8080", nullptr, 0},
    {"http://", nullptr, 0},
    {"http://:8080", nullptr, 0},
    {"http://127.0.0.1:", nullptr, 0},
    {"http://127.0.0.1:0", nullptr, 0},
    {"http://127.0.0.1:65536", nullptr, 0},
    {"http://127.0.0.1:80x", nullptr, 0},
    {"http://127.0.0.1:8080/PropertyListener", nullptr, 0},
    {"http://[::1:8080", nullptr, 0},
};
// Each case becomes its own test, named by PrintTo.
INSTANTIATE_TEST_SUITE_P(Feeds, WebServerAddressTest, ::testing::ValuesIn(kWebAddresses));

}  // namespace
}  // namespace panel_host::feeds
