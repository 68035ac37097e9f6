// `panel-host serve` as an attacker finds it, on loopback: who may use it
// (Host, Origin, the token, read-only) and how it holds (bodies however they
// come, JSON, a script's frames, the set flood, SIGTERM mid-request, slow and
// stalled clients). Each case of the server's threat model against the real
// program; the network layer's own tests cover its limits one by one.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <thread>

#include "served_panel.h"

namespace {

using namespace std::chrono_literals;
using panel_host::Json;
using serve_test::Client;
using serve_test::EventReader;
using serve_test::json_of;
using serve_test::Reply;
using serve_test::ServedPanel;

std::string port_text(const ServedPanel& served) {
  return std::to_string(served.port());
}

double variable_value(const Client& client, std::uint32_t id) {
  const Json session = json_of(client.get("/api/session"));
  for (const Json& variable : session["variables"])
    if (variable["id"] == id) return variable["value"].get<double>();
  return 0;
}

// ---- who may use it

class HostNames : public testing::Test {
 protected:
  ServedPanel served{{DEMO_PANEL, "--gauges", GAUGES_DIR, "--allow-host", "cockpit.local"}};
};

// Case 1: a page of another site that rebinds its name to this machine.
TEST_F(HostNames, ARebindingPageCannotDriveThePanel) {
  const Client client = served.client();
  const std::string evil = "evil.example:" + port_text(served);
  const Reply driven =
      client.post("/api/script", "set 74 12345\n", "text/plain", {"Host: " + evil, "Origin: http://" + evil});
  EXPECT_EQ(driven.status, 403) << driven.body;
  EXPECT_NE(driven.error().find("does not name this server"), std::string::npos) << driven.body;
  EXPECT_NE(variable_value(client, 74), 12345.0) << "the script ran";
}

// Case 2: nor read it, whatever it asks for.
TEST_F(HostNames, ARequestMustNameThisServer) {
  const Client client = served.client();
  const std::string port = port_text(served);
  for (const char* target :
       {"/api/state", "/api/session", "/api/frame.png", "/api/events", "/api/windows", "/"}) {
    const Reply refused = client.get(target, {"Host: evil.example:" + port});
    EXPECT_EQ(refused.status, 403) << target << ": " << refused.body;
    EXPECT_TRUE(refused.json().is_object()) << target;
  }
  for (const std::string& host : {"localhost:" + port, "127.0.0.1:" + port, "[::1]:" + port,
                                  "LocalHost:" + port, "cockpit.local:" + port, std::string("cockpit.local")})
    EXPECT_EQ(client.get("/api/state", {"Host: " + host}).status, 200) << host;
  EXPECT_EQ(client.get("/api/state", {"Host: localhost:1"}).status, 403) << "another port is another server";
}

TEST_F(HostNames, PagesOfOtherOriginsAreRefusedEvenOnThisHost) {
  const Client client = served.client();
  const std::string port = port_text(served);
  EXPECT_EQ(
      client.post("/api/variables", R"({"74": 1})", "application/json", {"Origin: http://localhost:" + port})
          .status,
      204);
  for (const std::string& origin :
       {"http://evil.example:" + port, "http://127.0.0.1:" + port + ".evil.example",
        "https://localhost:" + port, std::string("null")})
    EXPECT_EQ(client.post("/api/variables", R"({"74": 1})", "application/json", {"Origin: " + origin}).status,
              403)
        << origin;
}

// Case 3: beyond loopback a token is needed; --token asks for one on loopback too.
TEST(Token, EveryRequestCarriesItAndThePageTradesItForACookie) {
  const std::string token = "cockpit-token-0123456789";
  ServedPanel served({PROBE_MODULE, "Probe", "--token", token});
  ASSERT_EQ(served.token(), token) << "the first line's URL carries the token";
  const Client client = served.client();
  const Reply refused = client.get("/api/state");
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.header("www-authenticate"), "Bearer");
  EXPECT_EQ(client.get("/api/state", {"Authorization: Bearer wrong-token-0123456789"}).status, 401);
  EXPECT_EQ(client.post("/api/script", "set 74 1\n", "text/plain").status, 401);
  EXPECT_EQ(client.get("/api/state", {"Authorization: Bearer " + token}).status, 200);

  // The page's URL: a cookie, and a page that goes on to the URL without the token.
  const Reply exchange = client.get("/screen/Probe?token=" + token);
  EXPECT_EQ(exchange.status, 200);
  const std::string cookie = exchange.header("set-cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(exchange.body.find("/screen/Probe"), std::string::npos) << exchange.body;
  EXPECT_EQ(exchange.body.find(token), std::string::npos) << "the token stays out of the page";
  const std::string pair = cookie.substr(0, cookie.find(';'));
  EXPECT_EQ(client.get("/screen/Probe", {"Cookie: " + pair}).status, 200);
  EXPECT_EQ(client.post("/api/variables", R"({"74": 2})", "application/json", {"Cookie: " + pair}).status,
            204);
  EventReader stream(served.port(), "/api/events", {"Cookie: " + pair});
  EXPECT_GE(stream.wait_for("frame", 0, 10s), 0);
}

TEST(Token, AutoMakesOneAndABadOneIsRefused) {
  ServedPanel served({PROBE_MODULE, "Probe", "--token", "auto"});
  EXPECT_EQ(served.token().size(), 43u) << "256 random bits";
  EXPECT_EQ(served.client().get("/api/state", {"Authorization: Bearer " + served.token()}).status, 200);
  const serve_test::Finished short_token =
      serve_test::run_panel_host({"serve", PROBE_MODULE, "Probe", "--port", "0", "--token", "short"});
  EXPECT_EQ(short_token.status, 2);
  EXPECT_NE(short_token.errors.find("--token: a token needs 16 characters"), std::string::npos)
      << short_token.errors;
}

TEST(ReadOnly, WatchesButTakesNoInput) {
  ServedPanel served({PROBE_MODULE, "Probe", "--read-only"});
  const Client client = served.client();
  EXPECT_EQ(json_of(client.get("/api/windows"))["read_only"], true);
  EXPECT_EQ(client.get("/api/session").status, 200);
  EXPECT_EQ(client.get("/api/state").status, 200);
  EXPECT_EQ(client.get("/api/frame.png").status, 200);
  EventReader stream(served.port());
  EXPECT_GE(stream.wait_for("frame", 0, 10s), 0);
  for (const auto& [target, body] : std::vector<std::pair<std::string, std::string>>{
           {"/api/script", "set 74 1\n"},
           {"/api/variables", R"({"74": 1})"},
           {"/api/mouse", R"({"instance": 1, "x": 40, "y": 140, "action": "down"})"},
           {"/api/night", R"({"on": true})"},
           {"/api/failures", R"({"7": true})"},
           {"/api/replay", R"({"play": true})"}}) {
    const Reply refused = client.post(target, body);
    EXPECT_EQ(refused.status, 403) << target;
    EXPECT_NE(refused.error().find("read-only"), std::string::npos) << refused.body;
  }
}

// ---- a server that holds

class Holding : public testing::Test {
 protected:
  static void SetUpTestSuite() { served = new ServedPanel({PROBE_MODULE, "Probe"}); }
  static void TearDownTestSuite() { delete served; }
  static ServedPanel* served;
};
ServedPanel* Holding::served = nullptr;

// Case 4: the body limit holds however the body comes.
TEST_F(Holding, ChunkedAndCompressedBodiesAreRefused) {
  const auto port = static_cast<std::uint16_t>(served->port());
  const Reply chunked = net_test::exchange(
      port, net_test::request_text("POST", "/api/script", port, {"Transfer-Encoding: chunked"}) +
                "5\r\nstate\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 411) << chunked.body;
  EXPECT_NE(chunked.error().find("chunked"), std::string::npos) << chunked.body;
  const Client client = served->client();
  const Reply gzip =
      client.send("POST", "/api/variables", {"Content-Encoding: gzip"}, std::string("\x1f\x8b\x08\x00", 4));
  EXPECT_EQ(gzip.status, 415) << gzip.body;
  const Reply large = client.post("/api/script", std::string((1u << 20) + 1, '#'), "text/plain");
  EXPECT_EQ(large.status, 413);
  EXPECT_EQ(large.error(), "the request body is 1048577 bytes; at most 1048576 bytes (1 MiB) are taken");
}

// Case 7: a script is a script, whatever type curl gives it.
TEST_F(Holding, AScriptIsTakenWhateverItsContentType) {
  std::string script;
  while (script.size() < 9000) script += "set 900 1\n";
  const Reply posted = served->client().post("/api/script", script, "application/x-www-form-urlencoded");
  EXPECT_EQ(posted.status, 200) << posted.body;
}

// Case 5: JSON objects with many keys are refused at once, before any is read.
TEST_F(Holding, JsonBodiesAreLimitedInValues) {
  std::string many = "{";
  for (int i = 1; i <= 32'000; ++i) many += (i > 1 ? ",\"" : "\"") + std::to_string(i) + "\":1";
  many += "}";
  const Client client = served->client();
  for (const char* target : {"/api/variables", "/api/mouse", "/api/failures"}) {
    const Reply refused = client.post(target, many);
    EXPECT_EQ(refused.status, 400) << target;
    EXPECT_NE(refused.error().find("more than 10000 values"), std::string::npos) << refused.body;
  }
}

// Case 3: a script's frames are counted before it runs.
TEST_F(Holding, AScriptOverTenMinutesOfFramesIsRefusedWhole) {
  const Client client = served->client();
  const Reply refused =
      client.post("/api/script", "set 5 12345\nwait 300\nframe 1000\nwait 86400\n", "text/plain");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.error().rfind("line 4: ", 0), 0u) << refused.body;
  EXPECT_NE(refused.error().find("at most ten minutes of frames (10800 at 18 frames a second)"),
            std::string::npos)
      << refused.body;
  EXPECT_NE(variable_value(client, 5), 12345.0) << "no line ran";
  EXPECT_EQ(client.post("/api/script", "wait 599\nframe 10\n", "text/plain").status, 200) << "within the cap";
}

// Case 3: ids nobody reads cannot grow the host for good.
TEST_F(Holding, NewVariablesStopAtTheHostsBound) {
  const Client client = served->client();
  std::uint32_t next = 1'000'000;
  Reply answer;
  for (int request = 0; request < 20; ++request) {
    std::string script;
    for (int line = 0; line < 5000; ++line) script += "set " + std::to_string(next++) + " 1\n";
    answer = client.post("/api/script", script, "text/plain");
    if (answer.status != 200) break;
  }
  // 100,000 ids asked for; the host keeps 65,536.
  EXPECT_EQ(answer.status, 400) << answer.body;
  EXPECT_NE(answer.error().find("the host keeps at most 65536 variables"), std::string::npos) << answer.body;
  const Reply json = client.post("/api/variables", R"({"4000000000": 1})");
  EXPECT_EQ(json.status, 400);
  EXPECT_NE(json.error().find("the host keeps"), std::string::npos) << json.body;
  EXPECT_EQ(client.post("/api/variables", R"({"1000000": 7})").status, 204) << "ids it has still take values";
}

// Case 6: slow clients cost no thread each, and a full house of streams
// refuses the next one without holding anything.
TEST_F(Holding, SlowAndRefusedClientsLeaveNormalRequestsAnswered) {
  const auto port = static_cast<std::uint16_t>(served->port());
  std::vector<std::unique_ptr<net_test::Connection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<net_test::Connection>(port));
    slow.back()->send("GET /api/state HTTP/1.1\r\nHo");
  }
  std::vector<std::unique_ptr<EventReader>> streams;
  for (int i = 0; i < 32; ++i) streams.push_back(std::make_unique<EventReader>(served->port()));
  for (const auto& stream : streams) ASSERT_EQ(stream->status(), 200);
  const Client client = served->client();
  for (int i = 0; i < 8; ++i) {
    const Reply refused = client.get("/api/events");
    EXPECT_EQ(refused.status, 503) << refused.body;
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(client.get("/api/state").status, 200) << "request " << i;
  for (const auto& connection : slow) EXPECT_TRUE(connection->send("s"));
}

// Case 8: streams that stop reading are dropped, and their memory with them.
TEST(StalledStreams, AreDroppedWhileThePanelGoesOn) {
  ServedPanel served({DEMO_PANEL, "--gauges", GAUGES_DIR, "--rate", "60", "--scale", "2"});
  const auto port = static_cast<std::uint16_t>(served.port());
  std::vector<std::unique_ptr<net_test::Connection>> stalled;
  for (int i = 0; i < 8; ++i) {
    stalled.push_back(std::make_unique<net_test::Connection>(port, 4096));
    stalled.back()->send(net_test::request_text("GET", "/api/events", port));
  }
  // Every needle swings, and night comes and goes (the whole picture
  // changes): the frames send far more to each stream than its queue takes.
  // They swing for a while, however slowly this machine draws frames.
  const Client client = served.client();
  const auto swinging_until = std::chrono::steady_clock::now() + 10s;
  for (int step = 0; step < 600 || std::chrono::steady_clock::now() < swinging_until; ++step) {
    const Json values = {
        {"74", step * 37 % 20000}, {"84", step * 7 % 360}, {"5", step % 60}, {"390", 1000 + step}};
    ASSERT_EQ(client.post("/api/variables", values.dump()).status, 204);
    if (step % 20 == 0) {
      ASSERT_EQ(client.post("/api/night", step % 40 == 0 ? R"({"on": true})" : R"({"on": false})").status,
                204);
    }
  }
  // Read now: a dropped stream ends after what the system had buffered.
  for (const auto& connection : stalled)
    EXPECT_TRUE(connection->closed_within(5s)) << "a stalled stream is kept";
  EventReader reader(served.port());
  EXPECT_GE(reader.wait_for("frame", 0, 10s), 0) << "a new client is served";
  EXPECT_EQ(client.get("/api/state").status, 200);
}

// Case 3: SIGTERM ends serve at once, even while scripts wait. Each of these
// runs 36,000 frames of the demo panel, several seconds; SIGTERM stops the
// first between two frames, and the second never starts.
TEST(Shutdown, SigtermEndsALongScriptBetweenFrames) {
  ServedPanel served({DEMO_PANEL, "--gauges", GAUGES_DIR, "--rate", "60"});
  const Client client = served.client();
  auto first =
      std::async(std::launch::async, [&] { return client.post("/api/script", "wait 600\n", "text/plain"); });
  auto second =
      std::async(std::launch::async, [&] { return client.post("/api/script", "wait 600\n", "text/plain"); });
  std::this_thread::sleep_for(300ms);
  // The I/O threads are free while the panel thread works.
  EXPECT_EQ(client.get("/api/windows").status, 200);
  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(served.stop(SIGTERM), 0) << served.errors();
  const auto took = std::chrono::steady_clock::now() - stopping;
  EXPECT_LT(took, 5s) << "serve took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms to stop";
  first.wait();
  second.wait();
}

}  // namespace
