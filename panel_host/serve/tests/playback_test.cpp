// The served session fed from outside: a replay that plays and seeks, a
// recording that replays to the same gauges, and FlightGear records over UDP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "feeds/generic_protocol.h"
#include "feeds/record_decoder.h"
#include "served_panel.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using panel_host::Json;
using serve_test::Client;
using serve_test::EventReader;
using serve_test::json_of;
using serve_test::ServedPanel;

// The process id in the name keeps test processes running side by side from sharing a file.
std::string temporary(const std::string& name) {
  return (fs::temp_directory_path() / ("playback_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Each instance's elements array is gathered in the order /api/state lists the instances, so two
// results compare equal only if every gauge agrees.
Json elements(const Client& client) {
  const Json state = json_of(client.get("/api/state"));
  Json all = Json::array();
  for (const Json& instance : state["instances"]) all.push_back(instance["elements"]);
  return all;
}

// The panel keeps running frames while a replay is paused, and a needle may
// still be swinging to its value: the state once two reads a frame or more
// apart agree.
Json settled_elements(const Client& client) {
  // With up to 50 tries 150 ms apart, the gauges get about 7.5 seconds to agree before the failure
  // is recorded and the last read is returned anyway.
  Json last = elements(client);
  for (int tries = 0; tries < 50; ++tries) {
    std::this_thread::sleep_for(150ms);
    Json now = elements(client);
    if (now == last) return now;
    last = std::move(now);
  }
  ADD_FAILURE() << "the gauges did not settle";
  return last;
}

// Every replay control must answer 200. The JSON answer carries the new playing flag and position.
Json control(const Client& client, const Json& request) {
  const auto answer = client.post("/api/replay", request.dump(), "application/json");
  EXPECT_EQ(answer.status, 200) << answer.body;
  return json_of(answer);
}

// The accelerometer keeps the highest and lowest load since it was loaded:
// a seek must start it again from the replay's start, not from where it was.
TEST(Replay, SeekLandsWherePlayingGotAndForgetsWhatCameAfter) {
  // Variable 351 is set at 0, 0.3, 0.6, 0.9 and 1.2 seconds, and the closing wait of 5 seconds
  // keeps the replay going past every check below.
  const std::string script = temporary("turns.script");
  std::ofstream(script) << "set 351 624\nwait 0.3\nset 351 2496\nwait 0.3\nset 351 624\nwait 0.3\n"
                           "set 351 -1248\nwait 0.3\nset 351 624\nwait 5\n";
  ServedPanel served({CORVEL1_MODULE, "Gmeter", "--replay", script});
  Client client = served.client();
  // Past the turns; a loaded machine runs fewer frames a second.
  for (int tries = 0; tries < 200 && json_of(client.get("/api/replay"))["position"].get<double>() < 1.3;
       ++tries)
    std::this_thread::sleep_for(50ms);
  // The replay is paused past 1.3 seconds, after all five sets. The check below only needs a
  // position beyond 1.0, where the set at 0.9 has run.
  const Json paused = control(client, {{"play", false}});
  ASSERT_FALSE(paused["playing"].get<bool>());
  ASSERT_GT(paused["position"].get<double>(), 1.0) << paused;
  const Json played = settled_elements(client);

  // Seeking to 0.2 lands before the second set at 0.3. The tolerance of 1/18 second is one frame
  // at 18 frames a second.
  const Json early = control(client, {{"seek", 0.2}});
  EXPECT_NEAR(early["position"].get<double>(), 0.2, 1.0 / 18);
  EXPECT_NE(settled_elements(client), played) << "before the turns the memories are still at 1 g";

  // Seeking back to the paused position replays from the start to there, so the memories must
  // settle exactly as they did while playing.
  const Json again = control(client, {{"seek", paused["position"]}});
  EXPECT_EQ(again["position"], paused["position"]);
  EXPECT_EQ(settled_elements(client), played);
  fs::remove(script);
}

TEST(Replay, ARecordingReplaysToTheSameGauges) {
  const std::string recording = temporary("recorded.script");
  Json recorded;
  {
    // The block ends the served panel with SIGTERM before the file is read, so the recording is
    // complete when it is checked.
    ServedPanel served({CORVEL1_MODULE, "Altimetro", "--record", recording});
    Client client = served.client();
    // Three posts 150 ms apart give the recording time between its sets, which is what the "wait "
    // check relies on.
    for (const Json& values : {Json{{"74", 1000}}, Json{{"74", 2500}, {"76", 29.5}}, Json{{"74", 4200.25}}}) {
      ASSERT_EQ(client.post("/api/variables", values.dump(), "application/json").status, 204);
      std::this_thread::sleep_for(150ms);
    }
    recorded = settled_elements(client);
    EXPECT_EQ(served.stop(SIGTERM), 0);
  }
  std::ifstream in(recording);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The value must be written as sent, 4200.25, not rounded.
  EXPECT_NE(text.find("set 74 4200.25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("set 76 29.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("wait "), std::string::npos) << text;

  ServedPanel replayed({CORVEL1_MODULE, "Altimetro", "--replay", recording});
  Client client = replayed.client();
  const Json status = json_of(client.get("/api/replay"));
  // Two gaps of 150 ms and the settling time should make the recording longer than 0.3 seconds.
  ASSERT_GT(status["duration"].get<double>(), 0.3) << status;
  // Pausing and seeking to the end in one request leaves the replay holding the last recorded
  // values, which must match the gauges as recorded.
  control(client, {{"play", false}, {"seek", status["duration"]}});
  EXPECT_EQ(settled_elements(client), recorded);
  fs::remove(recording);
}

struct BadControl {
  const char* name;
  const char* body;
  int status;
};

class ReplayControl : public testing::TestWithParam<BadControl> {};

// Each bad body must get its status and a JSON object whose error member is a string.
TEST_P(ReplayControl, IsRefusedWithItsReason) {
  const std::string script = temporary("short.script");
  std::ofstream(script) << "set 74 100\nwait 1\n";
  ServedPanel served({CORVEL1_MODULE, "Altimetro", "--replay", script});
  Client client = served.client();
  const auto answer = client.post("/api/replay", GetParam().body, "application/json");
  // A status of 0 means no answer came back, and it is stopped here so the status comparison is
  // not misread.
  ASSERT_NE(answer.status, 0);
  EXPECT_EQ(answer.status, GetParam().status);
  EXPECT_TRUE(json_of(answer)["error"].is_string()) << answer.body;
  fs::remove(script);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ReplayControl,
                         testing::ValuesIn<BadControl>({
                             {"speed_too_high", R"({"speed": 100})", 400},
                             {"speed_not_a_number", R"({"speed": "fast"})", 400},
                             {"play_not_a_flag", R"({"play": 1})", 400},
                             {"negative_seek", R"({"seek": -1})", 400},
                             {"unknown_control", R"({"rewind": true})", 400},
                             {"not_an_object", R"([1, 2])", 400},
                         }),
                         [](const auto& named) { return std::string(named.param.name); });

// Without --replay, the replay path does not exist for either method, so both answer 404.
TEST(Replay, WithoutOneTheControlsAreNotFound) {
  ServedPanel served({CORVEL1_MODULE, "Altimetro"});
  Client client = served.client();
  EXPECT_EQ(client.get("/api/replay").status, 404);
  EXPECT_EQ(client.post("/api/replay", R"({"play": true})", "application/json").status, 404);
}

struct RefusedStart {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
};

class RefusedPlaybackStart : public testing::TestWithParam<RefusedStart> {};

TEST_P(RefusedPlaybackStart, ExitsWithItsReason) {
  // Every case starts from a valid serve command on port 0, so the only fault is in the options
  // appended after it.
  std::vector<std::string> arguments = {"serve", CORVEL1_MODULE, "Altimetro", "--port", "0"};
  for (const std::string& argument : GetParam().arguments) arguments.push_back(argument);
  const serve_test::Finished finished = serve_test::run_panel_host(arguments);
  // Exit status 2 is the refusal to start, and standard error must name the reason.
  EXPECT_EQ(finished.status, 2);
  EXPECT_NE(finished.errors.find(GetParam().message), std::string::npos) << finished.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedPlaybackStart,
    testing::ValuesIn<RefusedStart>({
        {"speed_without_replay", {"--speed", "2"}, "--speed: give --replay SCRIPT too"},
        {"loop_without_replay", {"--loop"}, "--loop: give --replay SCRIPT too"},
        {"feed_without_protocol", {"--flightgear", "udp:0"}, "--flightgear: give --protocol FILE.xml too"},
        {"protocol_without_feed",
         {"--protocol", FLIGHTGEAR_DIR "/panel-vars.xml"},
         "--protocol: give --flightgear"},
        {"missing_replay", {"--replay", "/nonexistent/flight.script"}, "/nonexistent/flight.script"},
        {"bad_wait_in_replay", {"--replay", TEST_DATA_DIR "/bad_wait.script"}, "bad_wait.script:2: "},
        {"recording_over_the_replay",
         {"--replay", TEST_DATA_DIR "/bad_wait.script", "--record", TEST_DATA_DIR "/bad_wait.script"},
         "it is the script --replay plays"},
        {"unwritable_recording",
         {"--record", "/nonexistent/out.script"},
         "/nonexistent/out.script: cannot be written"},
        {"bad_feed_address",
         {"--flightgear", "tcp:5500", "--protocol", FLIGHTGEAR_DIR "/panel-vars.xml"},
         "tcp:5500"},
        {"bad_feed_names_both_forms",
         {"--flightgear", "127.0.0.1:8080", "--protocol", FLIGHTGEAR_DIR "/panel-vars.xml"},
         "nor http://HOST:PORT (its web server)"},
    }),
    [](const auto& named) { return std::string(named.param.name); });

// A UDP socket on a free loopback port, for a feed or to take the port.
struct UdpSocket {
  // The socket is opened when the object is made and closed by the destructor, so a bound port
  // stays taken for as long as the object lives.
  int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
  UdpSocket() = default;
  ~UdpSocket() { ::close(descriptor); }
  // The zeroed address leaves the port at 0, so the kernel picks a free loopback port, which
  // getsockname then reads back. A failed bind returns −1.
  int bind_any() const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }
  // One datagram goes to a loopback port, and the result of sendto is not checked.
  void send(int port, const std::string& datagram) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(descriptor, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
  }
};

TEST(FlightGearFeed, ARecordPortInUseIsRefused) {
  // The socket stays bound while the host starts, so the host finds its record port in use.
  UdpSocket taken;
  const int port = taken.bind_any();
  ASSERT_GT(port, 0);
  const serve_test::Finished finished = serve_test::run_panel_host(
      {"serve", CORVEL1_MODULE, "Altimetro", "--port", "0", "--flightgear",
       "udp:127.0.0.1:" + std::to_string(port), "--protocol", FLIGHTGEAR_DIR "/panel-vars.xml"});
  EXPECT_EQ(finished.status, 2);
  EXPECT_NE(finished.errors.find("already in use"), std::string::npos) << finished.errors;
}

// The capture's records sent as FlightGear sends them, one datagram each:
// the served gauges read the newest record's values, converted by the
// protocol file, and a malformed datagram is counted, not applied.
TEST(FlightGearFeed, RecordsOverUdpReachTheServedVariables) {
  const std::string protocol = FLIGHTGEAR_DIR "/panel-vars.xml";
  // The feed asks for port 0, so the host picks one. The test learns it from the host's "listening
  // for FlightGear" line on standard error.
  ServedPanel served(
      {DEMO_PANEL, "--gauges", GAUGES_DIR, "--flightgear", "udp:127.0.0.1:0", "--protocol", protocol});
  int port = 0;
  // Up to 100 reads 20 ms apart give the host about two seconds to print that line.
  for (int tries = 0; tries < 100 && port == 0; ++tries) {
    const std::string errors = served.errors();
    const std::size_t at = errors.find("listening for FlightGear on udp:127.0.0.1:");
    if (at != std::string::npos)
      port = std::stoi(errors.substr(at + std::string("listening for FlightGear on udp:127.0.0.1:").size()));
    else
      std::this_thread::sleep_for(20ms);
  }
  ASSERT_GT(port, 0) << served.errors();
  EventReader events(served.port());

  std::ifstream capture(FLIGHTGEAR_DIR "/flight1.raw");
  std::vector<std::string> records;
  // Up to 400 capture lines are read, and every eighth is sent 1 ms apart, which makes up to 50
  // datagrams.
  for (std::string line; records.size() < 400 && std::getline(capture, line);) records.push_back(line);
  UdpSocket sender;
  for (std::size_t i = 0; i < records.size(); i += 8) {
    sender.send(port, records[i] + "\n");
    std::this_thread::sleep_for(1ms);
  }
  // The malformed datagram comes before the last record, so the newest record applied is still
  // records.back().
  sender.send(port, "not,a,record\n");
  sender.send(port, records.back() + "\n");

  // The same protocol file decodes the last record here, which gives the converted values the
  // served variables must hold. An empty result means the record decoded.
  const panel_host::feeds::RecordDecoder decoder(panel_host::feeds::read_generic_protocol(protocol));
  panel_host::feeds::DecodedRecord newest;
  ASSERT_FALSE(decoder.decode(records.back(), newest).has_value());
  Client client = served.client();
  Json session;
  // The loop waits up to two seconds for variable 74 to leave 0, the first sign that records
  // arrive. The extra 200 ms lets the later datagrams land.
  for (int tries = 0; tries < 100; ++tries) {
    session = json_of(client.get("/api/session"));
    bool arrived = false;
    for (const Json& variable : session["variables"])
      if (variable["id"] == 74 && variable["value"].get<double>() != 0) arrived = true;
    if (arrived) break;
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(200ms);
  session = json_of(client.get("/api/session"));
  int compared = 0;
  // Each decoded value whose id the session lists must match exactly, and at least ten ids must be
  // found, so a few matching by chance cannot pass.
  for (const panel_host::feeds::VariableValue& value : newest.values)
    for (const Json& variable : session["variables"])
      if (variable["id"] == value.id) {
        EXPECT_DOUBLE_EQ(variable["value"].get<double>(), value.value) << "variable " << value.id;
        ++compared;
      }
  EXPECT_GE(compared, 10);

  Json status = Json::object();
  // Feed status events are read one after another, each wait starting past the last one seen,
  // until one counts the skipped datagram. A status without "skipped" counts as 0.
  for (std::size_t from = 0; status.value("skipped", 0) < 1;) {
    const int index = events.wait_for("feed", from, 3s);
    ASSERT_GE(index, 0) << "no feed status with the skipped datagram";
    status = events.events()[static_cast<std::size_t>(index)].data;
    from = static_cast<std::size_t>(index) + 1;
  }
  EXPECT_GE(status["records"].get<int>(), 2);
  EXPECT_FALSE(status["last_skip"].get<std::string>().empty());
}

}  // namespace
