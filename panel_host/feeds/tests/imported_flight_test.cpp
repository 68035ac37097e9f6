// The imported capture, run on the gauges it was made for: `expect` lines at
// chosen moments of the flight prove that the gauges follow the feed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "feeds/capture_import.h"
#include "flightgear_packing.h"

namespace panel_host::feeds {
namespace {

std::string imported_flight1() {
  std::ostringstream script;
  std::ostringstream messages;
  import_capture({FLIGHTGEAR_DIR "/panel-vars.xml", FLIGHTGEAR_DIR "/flight1.raw", "", std::nullopt}, script,
                 messages);
  return script.str();
}

// The script's lines until its clock reaches `seconds` (the last wait cut short).
std::string script_until(const std::string& script, double seconds) {
  std::istringstream lines(script);
  std::string line;
  std::string out;
  double clock = 0;
  while (std::getline(lines, line)) {
    if (line.starts_with("wait ")) {
      double wait = 0;
      std::from_chars(line.data() + 5, line.data() + line.size(), wait);
      if (clock + wait >= seconds) return out + "wait " + std::to_string(seconds - clock) + "\n";
      clock += wait;
    }
    out += line + "\n";
  }
  return out;
}

struct RunResult {
  int status;
  std::string last_line;
};

RunResult run_gauge(const std::string& gauge, const std::string& script) {
  const std::string path = OUTPUT_DIR "/flight1-" + gauge + ".script";
  std::ofstream(path) << script;
  const std::string out = OUTPUT_DIR "/flight1-" + gauge + ".out";
  const int code = std::system(
      (std::string(PANEL_HOST) + " run " CORVEL1_MODULE " " + gauge + " " + path + " >" + out + " 2>&1")
          .c_str());
  std::istringstream lines(testing::file_bytes(out));
  std::string line;
  std::string last;
  while (std::getline(lines, line)) last = line;
  return {WIFEXITED(code) ? WEXITSTATUS(code) : -1, last};
}

TEST(ImportedFlight, AltimeterAtTheTopOfTheClimb) {
  // 262.1 s in: 4,229 ft indicated on 30.27 inHg, the highest of the flight.
  const RunResult run = run_gauge("Altimetro", script_until(imported_flight1(), 262.1) +
                                                   "expect 1 value 42 0.5\n"   // thousands
                                                   "expect 3 value 422.9 1\n"  // tens
                                                   "expect 4 value 229 1\n"    // hundreds within the thousand
                                                   "expect 2 text \"30.27\"\n");
  EXPECT_EQ(run.last_line, "4 passed, 0 failed");
  EXPECT_EQ(run.status, 0);
}

TEST(ImportedFlight, AccelerometerRemembersTheSteepTurn) {
  // 275 s in, level again: the maximum memory keeps the 1.98 g pull that
  // ended the 55° turn, the minimum the 0.68 g of the push after it.
  const RunResult run = run_gauge("Gmeter", script_until(imported_flight1(), 275) +
                                                "expect 1 value 0.99 0.01\n"
                                                "expect 3 value 1.98 0.01\n"
                                                "expect 2 value 0.68 0.01\n");
  EXPECT_EQ(run.last_line, "3 passed, 0 failed");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace panel_host::feeds
