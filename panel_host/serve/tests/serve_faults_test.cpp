// A gauge that faults while served costs that gauge only: it becomes a
// placeholder that says what happened, every page is told, the request that
// ran into it is answered, the other gauge's frames go on, and the server
// stops cleanly afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

// An altimeter beside the fault probe's dial (instance 2).
fs::path fault_panel() {
  const fs::path folder = fs::path(testing::TempDir()) / ("serve_faults_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(CORVEL1_MODULE, folder / "Corvel1.gau", fs::copy_options::overwrite_existing);
  fs::copy_file(FAULT_PROBE_MODULE, folder / "FaultProbe.gau", fs::copy_options::overwrite_existing);
  std::ofstream(folder / "panel.cfg")
      << "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=560,300\nvisible=1\n"
         "gauge00=Corvel1!Altimetro, 0, 0, 300, 300\n"
         "gauge01=FaultProbe!Dial, 320, 40, 200, 200\n";
  return folder / "panel.cfg";
}

// A request sent again while no worker takes it: refused connections and
// 503 answers mean a new worker is on its way.
template <class Send>
serve_test::Reply retried(Send send) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    serve_test::Reply reply{};
    try {
      reply = send();
    } catch (const std::exception&) {
      if (std::chrono::steady_clock::now() > until) throw;
    }
    if ((reply.status != 0 && reply.status != 503) || std::chrono::steady_clock::now() > until) return reply;
    std::this_thread::sleep_for(50ms);
  }
}

Json get_json(const Client& client, const std::string& target) {
  return json_of(retried([&] { return client.get(target); }));
}

int post_status(const Client& client, const std::string& target, const std::string& body,
                const std::string& type = "application/json") {
  return retried([&] { return client.post(target, body, type); }).status;
}

double altimeter_angle(const Client& client) {
  const Json state = get_json(client, "/api/state");
  for (const Json& element : state["instances"][0]["elements"])
    if (element["kind"] == "needle") return element["angle"].get<double>();
  ADD_FAILURE() << "the altimeter has no needle: " << state;
  return 0;
}

// The dial once it is a placeholder, as whichever worker answers says.
Json faulted_dial(const Client& client) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const Json dial = get_json(client, "/api/session")["instances"][1];
    if (dial["problem"].is_string() || std::chrono::steady_clock::now() > until) return dial;
    std::this_thread::sleep_for(50ms);
  }
}

struct ServedFault {
  const char* name;
  const char* variables;  // what sets the fault off
  bool by_mouse;          // a press on the mouse callback's region sets it off
  bool replaced;          // the worker that ran it is replaced
  const char* kind;
  const char* words;  // what the fault message says after the gauge's name
};

// clang-format off
const ServedFault kServedFaults[] = {
    {"NeedleCrash", R"({"1": 1})", false, true,  "crashed",   "crashed in its needle callback (element 1): SIGSEGV"},
    {"NeedleHang",  R"({"1": 3})", false, true,  "timed_out", "did not return from its needle callback (element 1) within 1 s"},
    {"MouseThrow",  R"({"2": 2})", true,  false, "threw",     "threw an exception in its mouse callback (rectangle 1): std::runtime_error: the dial broke"},
    {"WorkerKilled", R"({"1": 8})", false, true, "crashed",   "crashed in its needle callback (element 1): SIGKILL"},
};
// clang-format on

class ServedGaugeFault : public testing::TestWithParam<ServedFault> {};

TEST_P(ServedGaugeFault, CostsThatGaugeAndTheSessionGoesOn) {
  const ServedFault& fault = GetParam();
  ServedPanel served({fault_panel().string(), "--gauge-timeout", "1"});
  Client client = served.client();
  {
    EventReader stream(served.port());
    ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);
    ASSERT_EQ(post_status(client, "/api/script", "night on\nfail 99\nset 74 1000\n", "text/plain"), 200);
    ASSERT_EQ(post_status(client, "/api/variables", fault.variables), 204);
    const std::string said = std::string("gauge FaultProbe!Dial (instance 2) ") + fault.words;
    if (fault.by_mouse) {
      std::this_thread::sleep_for(300ms);  // the gauge takes the variable at its next update
      const serve_test::Reply answer =
          client.post("/api/mouse", R"({"instance": 2, "x": 10, "y": 10, "action": "down"})");
      ASSERT_EQ(answer.status, 200) << answer.body;
      EXPECT_EQ(json_of(answer)["event"], "fault");
      EXPECT_EQ(json_of(answer)["message"], said);
    }
    // Pages are told, unless the worker died outright.
    if (std::string(fault.name) != "WorkerKilled") {
      const int told = stream.wait_for("fault", 0, 10s);
      ASSERT_GE(told, 0) << served.errors();
      const Json event = stream.events()[static_cast<std::size_t>(told)].data;
      EXPECT_EQ(event["fault"], fault.kind);
      EXPECT_EQ(event["instance"], 2);
      EXPECT_EQ(event["message"], said);
    }
    const Json dial = faulted_dial(client);
    EXPECT_EQ(dial["problem"], said);
    EXPECT_EQ(dial["fault"]["fault"], fault.kind);
    EXPECT_EQ(dial["fault"]["message"], said);
    EXPECT_TRUE(dial["placeholder"].is_array()) << dial;
  }
  if (fault.replaced) {
    // A new worker took over: the old one is not trusted after a crash or a hang.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (served.errors().find("starting a new worker") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(50ms);
    EXPECT_NE(served.errors().find("starting a new worker"), std::string::npos) << served.errors();
  }
  // A click on it now is refused as on any placeholder.
  EXPECT_EQ(post_status(client, "/api/mouse", R"({"instance": 2, "x": 10, "y": 10, "action": "down"})"), 400);

  // The other gauge, the variables, night and failures carry on.
  const Json session = get_json(client, "/api/session");  // a worker serves by then
  EventReader stream(served.port());
  ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);
  EXPECT_EQ(session["night"], true);
  EXPECT_EQ(session["failed"], Json::array({99}));
  EXPECT_EQ(session["instances"][1]["fault"]["fault"], fault.kind);
  const double before = altimeter_angle(client);
  ASSERT_EQ(post_status(client, "/api/variables", R"({"74": 4000})"), 204);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(altimeter_angle(client), before);

  EXPECT_EQ(served.stop(SIGTERM), 0) << served.errors();
  EXPECT_NE(served.errors().find("panel-host: serve: gauge FaultProbe!Dial (instance 2) "), std::string::npos)
      << served.errors();
}

INSTANTIATE_TEST_SUITE_P(Faults, ServedGaugeFault, testing::ValuesIn(kServedFaults),
                         [](const testing::TestParamInfo<ServedFault>& fault) { return fault.param.name; });

}  // namespace
