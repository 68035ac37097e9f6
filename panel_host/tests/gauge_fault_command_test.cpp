// A gauge that faults, as `run` and `render` tell it: what was printed stays
// printed, one line on standard error names the gauge, the callback and the
// script line, and the exit status is 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "panel_host_command.h"

namespace {

using nlohmann::json;
using panel_host_tests::Outcome;
using panel_host_tests::panel_host;

// The process id prefix keeps concurrent test processes apart in TempDir. The temporary stream
// closes at the end of the statement, so the file is complete before its path is returned.
std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

// One fault scenario. `name` also names the test instance.
struct FaultCase {
  std::string name;
  std::string arguments;  // after "run"
  std::string script;     // on standard input
  std::string line;       // on standard error, without "panel-host: "
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kDial = std::string(FAULT_PROBE_MODULE) + " Dial";
const std::string kClassic = std::string(FAULT_PROBE_MODULE) + " Classic";
// A short limit keeps the never-returning cases quick. The same 0.2 appears in their expected
// messages.
const std::string kQuick = "--gauge-timeout 0.2 ";
const std::string kDialNeedle = "stdin:3: gauge FaultProbe!Dial (instance 1) ";
const std::string kClassicNeedle = "stdin:3: gauge FaultProbe!Classic (instance 1) ";
const std::string kBroke = "std::runtime_error: the dial broke";

// clang-format off
const FaultCase kFaultCases[] = {
    {"NullWrite",        kDial,          "update\nset 1 1\nupdate\n", kDialNeedle + "crashed in its needle callback (element 1): SIGSEGV"},
    {"RuntimeError",     kDial,          "update\nset 1 2\nupdate\n", kDialNeedle + "threw an exception in its needle callback (element 1): " + kBroke},
    {"NeverReturns",     kQuick + kDial, "update\nset 1 3\nupdate\n", kDialNeedle + "did not return from its needle callback (element 1) within 0.2 s"},
    {"ThrowsAnInt",      kDial,          "update\nset 1 4\nupdate\n", kDialNeedle + "threw an exception in its needle callback (element 1): int (not a std::exception)"},
    {"StackOverflow",    kDial,          "update\nset 1 5\nupdate\n", kDialNeedle + "crashed in its needle callback (element 1): SIGSEGV"},
    {"Aborts",           kDial,          "update\nset 1 6\nupdate\n", kDialNeedle + "crashed in its needle callback (element 1): SIGABRT"},
    {"DividesByZero",    kDial,          "update\nset 1 7\nupdate\n", kDialNeedle + "crashed in its needle callback (element 1): SIGFPE"},
    {"MouseNullWrite",   kDial,          "update\nset 2 1\nupdate\nclick 10 10\n", "stdin:4: gauge FaultProbe!Dial (instance 1) crashed in its mouse callback (rectangle 1): SIGSEGV"},
    {"MouseNeverReturns", kQuick + kDial, "update\nset 2 3\nupdate\nclick 10 10\n", "stdin:4: gauge FaultProbe!Dial (instance 1) did not return from its mouse callback (rectangle 1) within 0.2 s"},
    {"ServiceThrows",    kDial,          "update\nset 3 2\nupdate\n", kDialNeedle + "threw an exception in its service callback (service 7): " + kBroke},
    {"KillCrashes",      kDial,          "update\nset 3 1\nset 6 12\nupdate\n", "gauge FaultProbe!Dial (instance 1) crashed in its service callback (service 12): SIGSEGV"},
    {"UpdateRoutine",    kClassic,       "update\nset 4 1\nupdate\n", kClassicNeedle + "crashed in its update callback: SIGSEGV"},
    {"UpdateNeverReturns", kQuick + kClassic, "update\nset 4 3\nupdate\n", kClassicNeedle + "did not return from its update callback within 0.2 s"},
    {"NestedCallbackThrows", kClassic,   "update\nset 1 2\nupdate\n", kClassicNeedle + "threw an exception in its needle callback (element 2): " + kBroke},
    {"NestedCallbackCrashes", kClassic,  "update\nset 1 1\nupdate\n", kClassicNeedle + "crashed in its needle callback (element 2): SIGSEGV"},
    {"ModuleInit",       std::string(FAULT_PROBE_INIT_MODULE) + " Dial", "update\n", "module FaultProbeInit crashed in its module init routine: SIGSEGV"},
};
// clang-format on

class GaugeFaultRun : public testing::TestWithParam<FaultCase> {};

TEST_P(GaugeFaultRun, NamesTheFaultAfterWhatWasPrintedAndExitsThree) {
  const FaultCase& c = GetParam();
  // Standard output is a file: what the script printed before the fault is in it.
  const Outcome outcome = panel_host("run " + c.arguments, c.script);
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  // Standard error holds exactly one line, behind the "panel-host: " prefix.
  EXPECT_EQ(outcome.err, "panel-host: " + c.line + "\n");
  // A module whose init routine faults leaves no session, so nothing is printed and only standard
  // error is checked.
  if (c.name == "ModuleInit") return;  // no session, no output
  // At least two lines must be present: the first update's line and the fault event.
  ASSERT_GE(outcome.out.size(), 2u) << outcome.err;
  EXPECT_EQ(json::parse(outcome.out.front())["event"], "update");
  // A fault during a command is an event of its own, the last line.
  const json last = json::parse(outcome.out.back());
  // Here the fault comes in service call 12, set by variable 6, after the script's last command.
  // That is why its expected message has no script line, and why the output ends with the last
  // update rather than with a fault event.
  if (c.name == "KillCrashes") {
    EXPECT_EQ(last["event"], "update");
    return;
  }
  EXPECT_EQ(last["event"], "fault");
  EXPECT_EQ("stdin:" + last["line"].dump() + ": " + last["message"].get<std::string>(), c.line);
}

INSTANTIATE_TEST_SUITE_P(Faults, GaugeFaultRun, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& fault) { return fault.param.name; });

// `set 2 2` makes the mouse callback throw. The click at (10, 10) falls in rectangle 1, which
// spans 0 to 49 on each axis. Members that do not apply to a mouse callback, such as element and
// service, are null rather than omitted.
TEST(GaugeFaultEvent, NamesEveryPartOfTheCall) {
  const Outcome outcome = panel_host("run " + kDial, "set 2 2\nupdate\nclick 10 10\n");
  ASSERT_EQ(outcome.status, 3) << outcome.err;
  const json expected = {
      {"event", "fault"},
      {"module", "FaultProbe"},
      {"gauge", "Dial"},
      {"instance", 1},
      {"callback", "mouse"},
      {"element", nullptr},
      {"rect", 1},
      {"service", nullptr},
      {"fault", "threw"},
      {"detail", kBroke},
      {"message",
       "gauge FaultProbe!Dial (instance 1) threw an exception in its mouse callback (rectangle 1): " +
           kBroke},
      {"line", 3},
  };
  EXPECT_EQ(json::parse(outcome.out.back()), expected);
}

// On a panel the gauge is named by its instance; the script file by its name.
TEST(GaugeFaultRun, OnAPanelNamesTheInstanceAndTheScriptFile) {
  // The host probe is listed first and the Dial second, so the faulting gauge is instance 2. The
  // error message must say so.
  const std::string panel = write_file("fault_panel.cfg",
                                       "[Window00]\nsize_mm=400,200\n"
                                       "gauge00=HostProbe!Probe, 0, 0\n"
                                       "gauge01=FaultProbe!Dial, 200, 0\n");
  const std::string script = write_file("fault_panel.script", "frame\nset 1 1\nframe\n");
  // Both modules are looked up in the folder that holds the fault module, passed with --gauges.
  const std::string folder = std::filesystem::path(FAULT_PROBE_MODULE).parent_path().string();
  const Outcome outcome = panel_host("run " + panel + " " + script + " --gauges " + folder);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err,
            "panel-host: " + script +
                ":3: gauge FaultProbe!Dial (instance 2) crashed in its needle callback (element 1): "
                "SIGSEGV\n");
}

TEST(GaugeFaultRender, ExitsThreeWithTheLineOfItsScript) {
  const std::string script = write_file("fault_render.script", "update\nset 1 2\nupdate\n");
  const std::string png = testing::TempDir() + std::to_string(::getpid()) + "_fault.png";
  // With a script file, the fault is reported against that file's path and the line that drove the
  // failing update.
  Outcome outcome = panel_host("render " + kDial + " --script " + script + " -o " + png);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err,
            "panel-host: " + script +
                ":3: gauge FaultProbe!Dial (instance 1) threw an exception in its needle callback "
                "(element 1): " +
                kBroke + "\n");
  // Outside a script: the last frame before drawing.
  outcome = panel_host("render " + kDial + " --set 1=1 -o " + png);
  // With --set and no script, the fault comes in the frame before drawing, so the message has
  // neither a file nor a line.
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(
      outcome.err,
      "panel-host: gauge FaultProbe!Dial (instance 1) crashed in its needle callback (element 1): SIGSEGV\n");
}

// The timeout must be 0.01 to 3600 seconds, or 0 for no limit. 0.001 is below the range, so each
// of the three commands refuses it with status 2 and one line naming the value.
TEST(GaugeTimeout, IsCheckedOnEveryCommandThatDrivesGauges) {
  for (const std::string command : {"run", "render", "serve"}) {
    const Outcome outcome = panel_host(command + " --gauge-timeout 0.001 " + kDial);
    EXPECT_EQ(outcome.status, 2) << command;
    EXPECT_EQ(outcome.err,
              "panel-host: --gauge-timeout 0.001: expected 0.01 ... 3600 seconds, or 0 for no limit\n")
        << command;
  }
  // 0 disables the limit and is accepted: the run completes with status 0.
  EXPECT_EQ(panel_host("run --gauge-timeout 0 " + kDial, "update\n").status, 0);
}

}  // namespace
