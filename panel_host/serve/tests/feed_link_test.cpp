// serve fed by FlightGear's web server: the fake FlightGear played from the
// recorded session, on loopback. The feed's status in /api/session, a knob
// turned on the page and by a script written to FlightGear and confirmed,
// and the mapping's lost failure set while FlightGear is gone and repaired
// when it is back, but never one a user set.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "fake_flightgear.h"
#include "served_panel.h"

namespace {

using namespace std::chrono_literals;
using panel_host::Json;
using panel_host::feeds::testing::FakeFlightGear;
using serve_test::Client;
using serve_test::EventReader;
using serve_test::json_of;
using serve_test::ServedPanel;

constexpr const char* kInhg = "/instrumentation/altimeter/setting-inhg";
constexpr int kLostFailure = 20;  // panel-vars.xml's <feed-lost>

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

class ServedWithFlightGear : public testing::Test {
 protected:
  ServedWithFlightGear()
      : served_({DEMO_PANEL, "--gauges", GAUGES_DIR, "--flightgear", flightgear_.address(), "--protocol",
                 FLIGHTGEAR_DIR "/panel-vars.xml"}),
        client_(served_.client()) {}

  Json session() const { return json_of(client_.get("/api/session")); }
  bool feed_is(const std::string& state) const { return session()["feed"]["state"] == state; }
  double variable(std::uint32_t id) const {
    const Json now = session();
    for (const Json& each : now["variables"])
      if (each["id"] == id) return each["value"].get<double>();
    return 0;
  }
  bool failed(int key) const {
    const Json failed = session()["failed"];
    return std::find(failed.begin(), failed.end(), Json(key)) != failed.end();
  }
  int instance_of(const std::string& gauge) const {
    const Json now = session();
    for (const Json& instance : now["instances"])
      if (instance["gauge"] == gauge) return instance["instance"].get<int>();
    ADD_FAILURE() << "no " << gauge << " on the panel";
    return 0;
  }
  // The `feed-write` events of write `number` so far.
  static std::vector<Json> stages_of(EventReader& events, int number) {
    std::vector<Json> stages;
    for (const serve_test::StreamEvent& event : events.events())
      if (event.name == "feed-write" && event.data["write"] == number) stages.push_back(event.data);
    return stages;
  }

  FakeFlightGear flightgear_;
  ServedPanel served_;
  Client client_;
};

TEST_F(ServedWithFlightGear, SessionCarriesTheFeedStatus) {
  ASSERT_TRUE(eventually([&] { return feed_is("live"); })) << session()["feed"].dump();
  // The recorded altitude reaches the altimeter's variable.
  ASSERT_TRUE(eventually([&] { return variable(74) > 1000; })) << session()["variables"].dump();
  // The recorded session lacks a few of the mapping's properties: each is a skip, and the newest is named.
  ASSERT_TRUE(eventually([&] { return session()["feed"]["skipped"].get<int>() >= 1; }));
  ASSERT_TRUE(eventually([&] { return session()["feed"]["records_per_second"].get<double>() > 0; }));
  const Json feed = session()["feed"];
  EXPECT_EQ(feed["source"], flightgear_.address());
  EXPECT_EQ(feed["sender"], "127.0.0.1:" + std::to_string(flightgear_.port())) << feed.dump();
  EXPECT_GE(feed["age"].get<double>(), 0.0);
  EXPECT_LT(feed["age"].get<double>(), 1.0);
  EXPECT_NE(feed["last_skip"].get<std::string>().find("FlightGear has no value for"), std::string::npos);
  EXPECT_EQ(feed["other_senders"], Json::array());
}

TEST_F(ServedWithFlightGear, KnobsOnThePageAndInScriptsWriteToFlightGear) {
  ASSERT_TRUE(eventually([&] { return feed_is("live"); }));
  ASSERT_TRUE(eventually([&] { return variable(76) > 0; }));  // the setting the knob steps from
  EventReader events(served_.port());
  const int altimeter = instance_of("Altimetro");
  ASSERT_TRUE(eventually([&] { return events.status() == 200; }));

  // The knob's left half (0x1015C) steps a hundredth of an inch down, and
  // repeats while held: once or more between down and up, each a write.
  const std::string press =
      R"({"instance": )" + std::to_string(altimeter) + R"(, "x": 20, "y": 270, "action": )";
  ASSERT_EQ(client_.post("/api/mouse", press + R"("down"})").status, 200);
  ASSERT_EQ(client_.post("/api/mouse", press + R"("up"})").status, 200);
  ASSERT_TRUE(eventually([&] { return stages_of(events, 1).size() >= 2; })) << served_.errors();
  std::this_thread::sleep_for(300ms);
  int writes = 1;
  while (!stages_of(events, writes + 1).empty()) ++writes;
  ASSERT_TRUE(eventually([&] { return stages_of(events, writes).size() >= 2; }));
  double before = 0;
  for (int write = 1; write <= writes; ++write) {
    const std::vector<Json> stages = stages_of(events, write);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0]["stage"], "sent");
    EXPECT_EQ(stages[0]["binding"], "altimeter-setting-down");
    EXPECT_EQ(stages[0]["property"], kInhg);
    EXPECT_EQ(stages[0]["key_event"], 65884);
    EXPECT_EQ(stages[1]["stage"], "confirmed") << stages[1].dump();
    EXPECT_NEAR(stages[1]["answer"].get<double>(), stages[0]["value"].get<double>(), 1e-6);
    if (write > 1) {
      EXPECT_NEAR(stages[0]["value"].get<double>(), before - 0.01, 1e-6);
    }
    before = stages[0]["value"].get<double>();
  }
  EXPECT_NEAR(std::stod(*flightgear_.value_of(kInhg)), before, 1e-6);

  // A script's click is a gauge's key event too: one write, on from the last.
  const std::string script = "use " + std::to_string(altimeter) + "\nclick 20 270\n";
  ASSERT_EQ(client_.post("/api/script", script, "text/plain").status, 200);
  ASSERT_TRUE(eventually([&] { return stages_of(events, writes + 1).size() >= 2; }));
  const std::vector<Json> stages = stages_of(events, writes + 1);
  EXPECT_EQ(stages[1]["stage"], "confirmed") << stages[1].dump();
  EXPECT_NEAR(stages[1]["answer"].get<double>(), before - 0.01, 1e-6);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(stages_of(events, writes + 2).empty());
}

TEST_F(ServedWithFlightGear, LostFeedSetsItsFailureAndRepairsOnlyItsOwn) {
  ASSERT_TRUE(eventually([&] { return feed_is("live"); }));
  EXPECT_FALSE(failed(kLostFailure));

  flightgear_.stop();
  ASSERT_TRUE(eventually([&] { return feed_is("lost"); })) << session()["feed"].dump();
  EXPECT_TRUE(eventually([&] { return failed(kLostFailure); }));
  EXPECT_FALSE(session()["feed"]["problem"].get<std::string>().empty());
  flightgear_.start();
  ASSERT_TRUE(eventually([&] { return feed_is("live"); })) << session()["feed"].dump();
  EXPECT_TRUE(eventually([&] { return !failed(kLostFailure); }));

  // Failed by a user before the feed was lost: still failed when it is back.
  ASSERT_EQ(client_.post("/api/failures", R"({"20": true})").status, 204);
  flightgear_.stop();
  ASSERT_TRUE(eventually([&] { return feed_is("lost"); }));
  flightgear_.start();
  ASSERT_TRUE(eventually([&] { return feed_is("live"); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(failed(kLostFailure));
}

// --record writes what the web-server feed set, as it does for any other source.
TEST(ServedWithFlightGearRecorded, TheRecordingHasTheFeedsValues) {
  FakeFlightGear flightgear;
  const std::string recording =
      (std::filesystem::temp_directory_path() / ("feed_" + std::to_string(::getpid()) + ".script")).string();
  {
    ServedPanel served({CORVEL1_MODULE, "Altimetro", "--flightgear", flightgear.address(), "--protocol",
                        FLIGHTGEAR_DIR "/panel-vars.xml", "--record", recording});
    const Client client = served.client();
    ASSERT_TRUE(
        eventually([&] { return json_of(client.get("/api/session"))["feed"]["records"].get<int>() >= 10; }));
    EXPECT_EQ(served.stop(SIGTERM), 0);
  }
  std::ifstream in(recording);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(recording);
  // The recorded session flies at about 3,126 ft with the altimeter at 29.92, written as %.2f and %.3f.
  EXPECT_NE(text.find("set 74 312"), std::string::npos) << text;
  EXPECT_NE(text.find("set 76 29.92\n"), std::string::npos) << text;
  EXPECT_NE(text.find("wait "), std::string::npos) << text;
}

TEST(ServedWithoutFeed, SessionFeedIsNull) {
  ServedPanel served({CORVEL1_MODULE, "Altimetro"});
  EXPECT_TRUE(json_of(served.client().get("/api/session"))["feed"].is_null());
}

}  // namespace
