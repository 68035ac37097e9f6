// `panel-host serve` from the outside: every endpoint and its refusals, the
// event stream, the Origin rule, hot reload and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "served_panel.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using panel_host::Json;
using serve_test::Client;
using serve_test::EventReader;
using serve_test::json_of;
using serve_test::ServedPanel;

// The four bytes are read most significant first, as PNG stores numbers. Bytes 16 and 20 are the
// width and height in the IHDR chunk that follows the 8-byte signature and the chunk's length and
// type.
std::uint32_t png_number(const std::string& png, std::size_t at) {
  return static_cast<std::uint32_t>(
      static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
      static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
}

// The value is looked up by id in /api/session. A missing id records a failure and returns 0 so
// the test can go on.
double variable_value(const Client& client, std::uint32_t id) {
  const Json session = json_of(client.get("/api/session"));
  for (const Json& variable : session["variables"])
    if (variable["id"] == id) return variable["value"].get<double>();
  ADD_FAILURE() << "variable " << id << " is not listed";
  return 0;
}

// The probe gauge: a repeating region at (38, 138) sends 0x1234 per press, a
// single-shot one at (58, 138) 0x1235, and one at (0, 0) calls the module.
class ServedProbe : public testing::Test {
 protected:
  // Each test gets its own server, so the mouse and night states of one test never reach another.
  ServedPanel served{{PROBE_MODULE, "Probe"}};
};

TEST_F(ServedProbe, SessionDescribesTheGaugeAndItsVariables) {
  Client client = served.client();
  const Json session = json_of(client.get("/api/session"));
  ASSERT_TRUE(session.is_object());
  // 18 frames a second is the rate when none is given. With one instance, the instance box's width
  // equals the panel width.
  EXPECT_EQ(session["rate"], 18.0);
  ASSERT_EQ(session["instances"].size(), 1u);
  const Json& instance = session["instances"][0];
  EXPECT_EQ(instance["instance"], 1);
  EXPECT_EQ(instance["gauge"], "Probe");
  EXPECT_EQ(instance["box"][2], session["size"][0]);
  for (const Json& variable : session["variables"]) {
    EXPECT_TRUE(variable.contains("name") && variable.contains("unit"));
    EXPECT_LT(variable["min"].get<double>(), variable["max"].get<double>());
  }
  EXPECT_TRUE(session["failure_keys"].is_array());
  EXPECT_EQ(session["night"], false);
}

TEST_F(ServedProbe, StateListsEveryElementAsRunDoes) {
  Client client = served.client();
  const Json state = json_of(client.get("/api/state"));
  ASSERT_EQ(state["instances"].size(), 1u);
  EXPECT_EQ(state["instances"][0]["instance"], 1);
  EXPECT_FALSE(state["instances"][0].contains("event"));
  EXPECT_FALSE(state["instances"][0]["elements"].empty());
  EXPECT_GE(state["frame"].get<int>(), 0);
}

TEST_F(ServedProbe, ScriptAnswersItsEventsAndStopsAtTheFirstBadLine) {
  Client client = served.client();
  // Three lines answer with two events: the first named update, the second hover.
  const auto good = client.post("/api/script", "set 900 5\nstate\nhover 0 0\n", "text/plain");
  ASSERT_NE(good.status, 0);
  EXPECT_EQ(good.status, 200);
  const Json events = json_of(good);
  ASSERT_EQ(events.size(), 2u) << events;
  EXPECT_EQ(events[0]["event"], "update");
  EXPECT_EQ(events[1]["event"], "hover");

  const auto bad = client.post("/api/script", "night on\nfail seven\nfail 7\n", "text/plain");
  ASSERT_NE(bad.status, 0);
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(json_of(bad)["error"].get<std::string>().rfind("line 2: ", 0), 0u) << bad.body;
  // Line 1 ran, line 3 did not.
  const Json session = json_of(client.get("/api/session"));
  EXPECT_EQ(session["night"], true);
  EXPECT_EQ(session["failed"], Json::array());
}

TEST_F(ServedProbe, MouseDownClicksAndARepeatingRegionRepeatsUntilUp) {
  Client client = served.client();
  EventReader stream(served.port());
  ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);

  const Json single = json_of(client.post(
      "/api/mouse", R"({"instance": 1, "x": 58, "y": 138, "action": "down"})", "application/json"));
  EXPECT_EQ(single["event"], "click");
  EXPECT_EQ(single["instance"], 1);
  EXPECT_EQ(single["at"], Json::parse("[58, 138]"));
  // 4661 is 0x1235 in decimal, the single-shot region's key, and it is sent once with the press.
  EXPECT_EQ(single["key_events"], Json::parse("[[4661, 0]]"));
  const int keys = stream.wait_for("keys", 0, 5s);
  ASSERT_GE(keys, 0);
  EXPECT_EQ(stream.events()[static_cast<std::size_t>(keys)].data["events"], Json::parse("[[4661, 0]]"));

  const Json held = json_of(client.post(
      "/api/mouse", R"({"instance": 1, "x": 40, "y": 140, "action": "down"})", "application/json"));
  // 4660 is 0x1234, the repeating region's key. Holding for 500 ms lets the repeats build up
  // before up.
  EXPECT_EQ(held["key_events"], Json::parse("[[4660, 0]]"));
  std::this_thread::sleep_for(500ms);
  const Json up = json_of(
      client.post("/api/mouse", R"({"instance": 1, "x": 40, "y": 140, "action": "up"})", "application/json"));
  // held tells that the up ended a repeating hold.
  EXPECT_EQ(up["held"], true);
  std::this_thread::sleep_for(300ms);
  int repeated = 0;
  for (const auto& event : stream.events())
    if (event.name == "keys" && event.data["events"] == Json::parse("[[4660, 0]]")) ++repeated;
  // Half a second at 18 frames per second: about nine presses after the first.
  EXPECT_GE(repeated, 4);
  // Everything after the up is counted from here, and 400 ms must pass without a single press.
  const std::size_t after_up = stream.events().size();
  std::this_thread::sleep_for(400ms);
  for (std::size_t i = after_up; i < stream.events().size(); ++i)
    EXPECT_NE(stream.events()[i].name, "keys") << "presses go on after up";

  const Json callback = json_of(
      client.post("/api/mouse", R"({"instance": 1, "x": 0, "y": 0, "action": "down"})", "application/json"));
  // The region at (0, 0) calls the module once, and the stream reports that call as a callback
  // event.
  EXPECT_EQ(callback["callbacks"], 1);
  EXPECT_GE(stream.wait_for("callback", 0, 5s), 0);

  const Json hover = json_of(client.post(
      "/api/mouse", R"({"instance": 1, "x": 58, "y": 138, "action": "hover"})", "application/json"));
  EXPECT_EQ(hover["event"], "hover");
  EXPECT_EQ(hover["instance"], 1) << "named even in a single-gauge session";
  EXPECT_EQ(hover["cursor"], 1);
}

TEST_F(ServedProbe, FramePngIsTheWholePicture) {
  Client client = served.client();
  const Json session = json_of(client.get("/api/session"));
  const auto whole = client.get("/api/frame.png");
  ASSERT_NE(whole.status, 0);
  EXPECT_EQ(whole.header("content-type"), "image/png");
  ASSERT_GT(whole.body.size(), 24u);
  // Bytes 1 to 3 of the PNG signature are "PNG". Width and height must match the whole panel, and
  // then the single instance's box.
  EXPECT_EQ(whole.body.substr(1, 3), "PNG");
  EXPECT_EQ(png_number(whole.body, 16), session["size"][0].get<std::uint32_t>());
  EXPECT_EQ(png_number(whole.body, 20), session["size"][1].get<std::uint32_t>());
  const auto one = client.get("/api/frame.png?instance=1");
  ASSERT_NE(one.status, 0);
  EXPECT_EQ(one.status, 200);
  EXPECT_EQ(png_number(one.body, 16), session["instances"][0]["box"][2].get<std::uint32_t>());
}

TEST_F(ServedProbe, EventStreamSendsAWholeFrameThenOnlyChanges) {
  Client client = served.client();
  EventReader stream(served.port());
  // The session event must come first, at index 0, and the first frame right after it, at index 1.
  ASSERT_EQ(stream.wait_for("session", 0, 10s), 0);
  const int first = stream.wait_for("frame", 0, 10s);
  ASSERT_EQ(first, 1);
  const Json size = json_of(client.get("/api/session"))["size"];
  const Json whole = stream.events()[1].data;
  ASSERT_EQ(whole["regions"].size(), 1u);
  EXPECT_EQ(whole["regions"][0]["x"], 0);
  EXPECT_EQ(whole["regions"][0]["width"], size[0]);
  EXPECT_EQ(whole["regions"][0]["height"], size[1]);
  EXPECT_FALSE(whole["regions"][0]["png"].get<std::string>().empty());
  EXPECT_EQ(whole["instances"].size(), 1u);

  // The probe stands still: nothing but heartbeats.
  std::this_thread::sleep_for(6500ms);
  const auto quiet = stream.events();
  // Indices 0 and 1 are the session and the first frame. Everything after them must be a
  // heartbeat, and at least one must come within 6.5 seconds.
  for (std::size_t i = 2; i < quiet.size(); ++i) EXPECT_EQ(quiet[i].name, "heartbeat");
  EXPECT_GE(quiet.size(), 3u) << "no heartbeat in 6.5 seconds";

  // Night changes the picture and the session.
  ASSERT_EQ(client.post("/api/script", "night on\n", "text/plain").status, 200);
  // The search starts at quiet.size(), so only frames and sessions that come after "night on"
  // count.
  const int changed = stream.wait_for("frame", quiet.size(), 5s);
  ASSERT_GE(changed, 0);
  EXPECT_GE(stream.wait_for("session", quiet.size(), 5s), 0);
  // events() gives a copy: keep it while its regions are read.
  const auto events = stream.events();
  for (const Json& region : events[static_cast<std::size_t>(changed)].data["regions"])
    EXPECT_LE(region["width"].get<int>(), size[0].get<int>());
}

struct Refusal {
  const char* name;
  const char* method;
  const char* path;
  std::string body;
  int status;
  const char* error;  // a part of the error message
};

// One server is shared by every refusal case. It is made once for the suite and deleted when the
// suite ends.
class RefusedRequests : public testing::TestWithParam<Refusal> {
 protected:
  static void SetUpTestSuite() { served = new ServedPanel({PROBE_MODULE, "Probe"}); }
  static void TearDownTestSuite() { delete served; }
  static ServedPanel* served;
};
ServedPanel* RefusedRequests::served = nullptr;

TEST_P(RefusedRequests, AnswerAStatusAndAJsonError) {
  const Refusal& refusal = GetParam();
  Client client = served->client();
  // GET cases send no body. Every other case is a POST with a JSON body.
  const auto result = std::string(refusal.method) == "GET"
                          ? client.get(refusal.path)
                          : client.post(refusal.path, refusal.body, "application/json");
  ASSERT_NE(result.status, 0) << "no answer";
  EXPECT_EQ(result.status, refusal.status) << result.body;
  const Json body = json_of(result);
  ASSERT_TRUE(body.is_object()) << result.body;
  EXPECT_NE(body["error"].get<std::string>().find(refusal.error), std::string::npos) << result.body;
}

INSTANTIATE_TEST_SUITE_P(
    Api, RefusedRequests,
    testing::ValuesIn<Refusal>({
        {"malformed_json", "POST", "/api/variables", "{\"74\": ", 400, "not JSON"},
        {"not_an_object", "POST", "/api/variables", "[1, 2]", 400, "object"},
        {"value_not_a_number", "POST", "/api/variables", R"({"74": "high"})", 400, "not a number"},
        {"id_not_a_number", "POST", "/api/variables", R"({"altitude": 3})", 400, "not a variable id"},
        {"mouse_unknown_instance", "POST", "/api/mouse",
         R"({"instance": 9, "x": 1, "y": 1, "action": "down"})", 400, "no instance 9"},
        {"mouse_x_not_a_number", "POST", "/api/mouse",
         R"({"instance": 1, "x": "left", "y": 1, "action": "down"})", 400, "\"x\" is not a number"},
        {"mouse_bad_action", "POST", "/api/mouse", R"({"instance": 1, "x": 1, "y": 1, "action": "wiggle"})",
         400, "\"action\""},
        {"mouse_malformed", "POST", "/api/mouse", "{instance", 400, "not JSON"},
        {"frame_unknown_instance", "GET", "/api/frame.png?instance=7", "", 400, "no instance 7"},
        {"frame_instance_not_a_number", "GET", "/api/frame.png?instance=one", "", 400, "instance=one"},
        {"script_malformed_line", "POST", "/api/script", "state\nclick 1\n", 400, "line 2: "},
        {"unknown_path", "GET", "/nothing.html", "", 404, "/nothing.html"},
        {"unknown_api", "GET", "/api/nothing", "", 404, "/api/nothing"},
        {"no_files_from_disk", "GET", "/../../etc/passwd", "", 404, "nothing is served"},
        {"post_to_unknown_path", "POST", "/api/reboot", "{}", 404, "/api/reboot"},
        {"body_over_one_mebibyte", "POST", "/api/script", std::string((1u << 20) + 1, '#'), 413,
         "at most 1048576 bytes (1 MiB)"},
    }),
    [](const testing::TestParamInfo<Refusal>& refusal_case) { return std::string(refusal_case.param.name); });

TEST(ServeOrigin, OnlyThePanelsOwnPagesMayDriveIt) {
  ServedPanel served({PROBE_MODULE, "Probe"});
  Client client = served.client();
  const std::string own = "http://127.0.0.1:" + std::to_string(served.port());
  const std::string named = "http://localhost:" + std::to_string(served.port());
  for (const std::string& origin : {own, named}) {
    const auto result =
        client.post("/api/variables", R"({"74": 1})", "application/json", {"Origin: " + origin});
    ASSERT_NE(result.status, 0);
    EXPECT_EQ(result.status, 204) << origin;
  }
  // Each refusal differs from the own origin in one part: the host, the port, an opaque "null"
  // origin or the https scheme. Each is refused with 403, for reads as well as for changes.
  for (const std::string& origin :
       {std::string("http://evil.example"), std::string("http://127.0.0.1:1"), std::string("null"),
        "https://127.0.0.1:" + std::to_string(served.port())}) {
    const auto result =
        client.post("/api/variables", R"({"74": 1})", "application/json", {"Origin: " + origin});
    ASSERT_NE(result.status, 0);
    EXPECT_EQ(result.status, 403) << origin;
    EXPECT_TRUE(json_of(result).contains("error"));
    const auto read = client.get("/api/state", {"Origin: " + origin});
    ASSERT_NE(read.status, 0);
    EXPECT_EQ(read.status, 403) << origin;
  }
  const auto plain = client.get("/api/state");
  ASSERT_NE(plain.status, 0);
  EXPECT_EQ(plain.status, 200) << "a request without Origin is the user's own";
}

TEST(ServePage, IndexAndItsFilesAreEmbedded) {
  ServedPanel served({PROBE_MODULE, "Probe"});
  Client client = served.client();
  const auto index = client.get("/");
  ASSERT_NE(index.status, 0);
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.header("content-type").rfind("text/html", 0), 0u);
  EXPECT_NE(index.body.find("<html"), std::string::npos);
}

TEST(ServeVariables, ASetValueIsListedWithTheCatalogueName) {
  // The demo panel loads its gauges from GAUGES_DIR and shows eleven instances.
  ServedPanel served({DEMO_PANEL, "--gauges", GAUGES_DIR});
  Client client = served.client();
  EventReader stream(served.port());
  ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);
  const auto set = client.post("/api/variables", R"({"74": 2950, "76": 29.92})", "application/json");
  ASSERT_NE(set.status, 0);
  EXPECT_EQ(set.status, 204);
  const int told = stream.wait_for("variables", 0, 5s);
  ASSERT_GE(told, 0);
  // The variables event echoes the values set, both as numbers with fractions.
  EXPECT_EQ(stream.events()[static_cast<std::size_t>(told)].data["values"],
            Json::parse(R"({"74": 2950.0, "76": 29.92})"));
  const Json session = json_of(client.get("/api/session"));
  EXPECT_EQ(session["instances"].size(), 11u);
  bool altitude = false;
  for (const Json& variable : session["variables"]) {
    if (variable["id"] == 74) {
      altitude = true;
      EXPECT_EQ(variable["value"], 2950.0);
      EXPECT_EQ(variable["name"], "indicated altitude");
      EXPECT_EQ(variable["unit"], "feet");
      EXPECT_EQ(variable["min"], -1000.0);
      EXPECT_EQ(variable["max"], 20000.0);
    }
    if (variable["id"] == 76) {
      EXPECT_EQ(variable["value"], 29.92);
    }
  }
  EXPECT_TRUE(altitude);
  EXPECT_FALSE(session["failure_keys"].empty());
  bool calibrated = false;
  // At least one needle must list more than one scale point.
  for (const Json& instance : session["instances"])
    for (const Json& needle : instance["needles"]) calibrated = calibrated || needle["points"].size() > 1;
  EXPECT_TRUE(calibrated) << "no needle lists its scale points";
}

struct BadCommand {
  const char* name;
  std::vector<std::string> arguments;
  const char* error;  // a part of standard error
};

class ServeRefusesToStart : public testing::TestWithParam<BadCommand> {};

TEST_P(ServeRefusesToStart, WithExitTwoNamingTheFault) {
  std::vector<std::string> arguments = {"serve"};
  for (const std::string& argument : GetParam().arguments) arguments.push_back(argument);
  // Each case starts with "serve", then its own arguments. Besides exit 2 and the named fault,
  // nothing may announce "serving" on standard output.
  const serve_test::Finished finished = serve_test::run_panel_host(arguments);
  EXPECT_EQ(finished.status, 2) << finished.errors;
  EXPECT_NE(finished.errors.find(GetParam().error), std::string::npos) << finished.errors;
  EXPECT_EQ(finished.output.find("serving"), std::string::npos) << "nothing may be served";
}

INSTANTIATE_TEST_SUITE_P(
    Command, ServeRefusesToStart,
    testing::ValuesIn<BadCommand>({
        {"missing_module",
         {"/nonexistent/Gauge.gau", "G", "--port", "0"},
         "/nonexistent/Gauge.gau: no such file"},
        {"no_gauge_named", {PROBE_MODULE, "--port", "0"}, "name the gauge"},
        {"unknown_gauge", {PROBE_MODULE, "NoSuchGauge", "--port", "0"}, "NoSuchGauge"},
        {"rate_too_high", {PROBE_MODULE, "Probe", "--rate", "61"}, "--rate 61"},
        {"rate_not_a_number", {PROBE_MODULE, "Probe", "--rate", "fast"}, "--rate"},
        {"scale_zero", {PROBE_MODULE, "Probe", "--scale", "0"}, "--scale 0"},
        {"port_out_of_range", {PROBE_MODULE, "Probe", "--port", "70000"}, "--port 70000"},
        {"missing_script",
         {PROBE_MODULE, "Probe", "--port", "0", "--script", "/nonexistent.script"},
         "/nonexistent.script"},
        // A documentation address no interface has.
        {"address_not_here",
         {PROBE_MODULE, "Probe", "--port", "0", "--bind", "192.0.2.1"},
         "cannot listen on 192.0.2.1"},
    }),
    [](const testing::TestParamInfo<BadCommand>& command_case) {
      return std::string(command_case.param.name);
    });

TEST(ServeStart, APortInUseIsRefused) {
  ServedPanel first({PROBE_MODULE, "Probe"});
  const serve_test::Finished second = serve_test::run_panel_host(
      {"serve", PROBE_MODULE, "Probe", "--bind", "127.0.0.1", "--port", std::to_string(first.port())});
  EXPECT_EQ(second.status, 2) << second.output;
  EXPECT_NE(second.errors.find("in use"), std::string::npos) << second.errors;
}

TEST(ServeStart, AScriptLineThatFailsStopsTheStart) {
  const std::string script = testing::TempDir() + "serve_bad_start.script";
  std::ofstream(script) << "set 74 100\nfrobnicate\n";
  const serve_test::Finished finished =
      serve_test::run_panel_host({"serve", PROBE_MODULE, "Probe", "--port", "0", "--script", script});
  EXPECT_EQ(finished.status, 2);
  // The error names the script file, the line number and the unknown command, joined with colons.
  EXPECT_NE(finished.errors.find(script + ":2: unknown command 'frobnicate'"), std::string::npos)
      << finished.errors;
  std::remove(script.c_str());
}

TEST(ServeShutdown, SigtermUnloadsEveryModuleAndExitsZero) {
  ServedPanel served({COMBO_MODULE, "ID_Pelmar_Combo"});
  Client client = served.client();
  // The answer holds two events, and the second is the sound ledger taken while the module runs.
  const Json loaded = json_of(client.post("/api/script", "frame 2\nsound\n", "text/plain"));
  ASSERT_EQ(loaded.size(), 2u);
  ASSERT_EQ(loaded[1]["event"], "sound");
  EXPECT_EQ(loaded[1]["resident"], true)
      << "the generated module keeps the sound library loaded while it runs";
  EXPECT_EQ(served.stop(SIGTERM), 0) << served.errors();
  // The last line: the ledger after the session was closed.
  std::string last = served.output();
  while (!last.empty() && last.back() == '\n') last.pop_back();
  last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
  const Json sound = Json::parse(last, nullptr, false);
  ASSERT_TRUE(sound.is_object()) << served.output();
  EXPECT_EQ(sound["event"], "sound");
  EXPECT_EQ(sound["resident"], false);
  // Every load of the sound library must be matched by an unload once the session has closed.
  EXPECT_EQ(sound["unloads"], loaded[1]["loads"]);
  EXPECT_GE(sound["terminate_calls"].get<int>(), 1) << "the module's last service did not release its sounds";
}

TEST(ServeShutdown, SigintStopsAsCleanly) {
  ServedPanel served({PROBE_MODULE, "Probe"});
  EventReader stream(served.port());
  ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);
  EXPECT_EQ(served.stop(SIGINT), 0) << served.errors();
}

TEST(ServeReload, ARebuiltModuleIsReloadedAndTheVariablesKept) {
  // The process id keeps the folder apart from other test processes.
  const fs::path folder = fs::path(testing::TempDir()) / ("serve_reload_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path module = folder / "Corvel1.gau";
  fs::copy_file(CORVEL1_MODULE, module, fs::copy_options::overwrite_existing);
  // A rebuild writes a new file in place of the old one, as a linker does.
  auto replace = [&](const char* with) {
    const fs::path fresh = folder / "Corvel1.gau.new";
    fs::copy_file(with, fresh, fs::copy_options::overwrite_existing);
    fs::last_write_time(fresh, fs::file_time_type::clock::now() - 2s);
    // The rebuilt file is written beside the module and renamed over it, so the module's path is
    // replaced whole, not written in place.
    fs::rename(fresh, module);
  };
  {
    ServedPanel served({module.string(), "Altimetro"});
    Client client = served.client();
    ASSERT_EQ(client.post("/api/variables", R"({"74": 1234})", "application/json").status, 204);
    ASSERT_EQ(client.post("/api/script", "night on\n", "text/plain").status, 200);
    EventReader stream(served.port());
    ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);

    // A module without the gauge: the reload names the problem, a placeholder stays.
    replace(PROBE_MODULE);
    const int failed = stream.wait_for("reload", 0, 10s);
    ASSERT_GE(failed, 0);
    const Json failure = stream.events()[static_cast<std::size_t>(failed)].data;
    EXPECT_EQ(failure["module"], "Corvel1");
    EXPECT_TRUE(failure["error"].is_string()) << failure << ": the old image was loaded again";
    EXPECT_TRUE(json_of(client.get("/api/session"))["instances"][0]["problem"].is_string());

    replace(CORVEL1_MODULE);
    const int reloaded = stream.wait_for("reload", static_cast<std::size_t>(failed) + 1, 10s);
    ASSERT_GE(reloaded, 0);
    EXPECT_TRUE(stream.events()[static_cast<std::size_t>(reloaded)].data["error"].is_null());
    const Json session = json_of(client.get("/api/session"));
    EXPECT_TRUE(session["instances"][0]["problem"].is_null());
    // Night and variable 74 were set before both reloads and must survive them.
    EXPECT_EQ(session["night"], true);
    EXPECT_EQ(variable_value(client, 74), 1234.0);
    EXPECT_EQ(served.stop(SIGTERM), 0) << served.errors();
  }
  fs::remove_all(folder);
}

}  // namespace
