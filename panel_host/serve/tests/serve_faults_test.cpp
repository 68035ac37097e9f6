// A gauge that faults while served costs that gauge only: it becomes a
// placeholder that says what happened, every page is told, the request that
// ran into it is answered, the other gauge's frames go on, and the server
// stops cleanly afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

double altimeter_angle(const Client& client) {
  const Json state = json_of(client.get("/api/state"));
  for (const Json& element : state["instances"][0]["elements"])
    if (element["kind"] == "needle") return element["angle"].get<double>();
  ADD_FAILURE() << "the altimeter has no needle: " << state;
  return 0;
}

struct ServedFault {
  const char* name;
  const char* variables;  // what sets the fault off
  bool by_mouse;          // a press on the mouse callback's region sets it off
  const char* kind;
  const char* words;  // what the fault message says after the gauge's name
};

const ServedFault kServedFaults[] = {
    {"NeedleCrash", R"({"1": 1})", false, "crashed", "crashed in its needle callback (element 1): SIGSEGV"},
    {"NeedleHang", R"({"1": 3})", false, "timed_out",
     "did not return from its needle callback (element 1) within 1 s"},
    {"MouseThrow", R"({"2": 2})", true, "threw",
     "threw an exception in its mouse callback (rectangle 1): "
     "std::runtime_error: the dial broke"},
};

class ServedGaugeFault : public testing::TestWithParam<ServedFault> {};

TEST_P(ServedGaugeFault, CostsThatGaugeAndTheSessionGoesOn) {
  const ServedFault& fault = GetParam();
  ServedPanel served({fault_panel().string(), "--gauge-timeout", "1"});
  Client client = served.client();
  EventReader stream(served.port());
  ASSERT_GE(stream.wait_for("frame", 0, 10s), 0);
  ASSERT_EQ(client.post("/api/script", "night on\nfail 99\n", "text/plain").status, 200);
  ASSERT_EQ(client.post("/api/variables", fault.variables).status, 204);
  const std::string said = std::string("gauge FaultProbe!Dial (instance 2) ") + fault.words;
  if (fault.by_mouse) {
    std::this_thread::sleep_for(300ms);  // the gauge takes the variable at its next update
    const serve_test::Reply answer =
        client.post("/api/mouse", R"({"instance": 2, "x": 10, "y": 10, "action": "down"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(json_of(answer)["event"], "fault");
    EXPECT_EQ(json_of(answer)["message"], said);
  }

  const int told = stream.wait_for("fault", 0, 10s);
  ASSERT_GE(told, 0) << served.errors();
  const Json event = stream.events()[static_cast<std::size_t>(told)].data;
  EXPECT_EQ(event["fault"], fault.kind);
  EXPECT_EQ(event["instance"], 2);
  EXPECT_EQ(event["message"], said);

  const Json dial = json_of(client.get("/api/session"))["instances"][1];
  EXPECT_EQ(dial["problem"], said);
  EXPECT_EQ(dial["fault"]["fault"], fault.kind);
  EXPECT_TRUE(dial["placeholder"].is_array()) << dial;
  // A click on it now is refused as on any placeholder.
  EXPECT_EQ(client.post("/api/mouse", R"({"instance": 2, "x": 10, "y": 10, "action": "down"})").status, 400);

  // The other gauge, the variables, night and failures carry on.
  ASSERT_EQ(client.post("/api/variables", R"({"74": 1000})").status, 204);
  const int after = stream.wait_for("frame", static_cast<std::size_t>(told) + 1, 10s);
  ASSERT_GE(after, 0);
  std::this_thread::sleep_for(200ms);
  const double before = altimeter_angle(client);
  ASSERT_EQ(client.post("/api/variables", R"({"74": 4000})").status, 204);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(altimeter_angle(client), before);
  const Json session = json_of(client.get("/api/session"));
  EXPECT_EQ(session["night"], true);
  EXPECT_EQ(session["failed"], Json::array({99}));

  EXPECT_EQ(served.stop(SIGTERM), 0) << served.errors();
  EXPECT_NE(served.errors().find("panel-host: serve: " + said), std::string::npos) << served.errors();
}

INSTANTIATE_TEST_SUITE_P(Faults, ServedGaugeFault, testing::ValuesIn(kServedFaults),
                         [](const testing::TestParamInfo<ServedFault>& fault) { return fault.param.name; });

}  // namespace
