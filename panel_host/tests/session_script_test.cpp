// The session and its script language through `panel-host run`: the clock,
// panel sessions, expect lines, and the command line's conventions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "panel_host_command.h"

namespace {

using nlohmann::json;
using panel_host_tests::Outcome;
using panel_host_tests::panel_host;

// Test cases run as parallel processes: each writes files of its own.
std::string temp_path(const std::string& name) {
  // The process id keeps parallel processes apart; within one process, the same name gives the
  // same path, and a later write replaces the file.
  return testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  // The unnamed stream closes at the end of this statement, so the text is on disk before the path
  // is handed to panel-host.
  std::ofstream(path) << text;
  return path;
}

std::vector<json> events(const Outcome& outcome) {
  std::vector<json> parsed;
  // Only lines starting with { are events; the summary and other text are skipped, and a malformed
  // event line throws from json::parse.
  for (const std::string& line : outcome.out)
    if (!line.empty() && line.front() == '{') parsed.push_back(json::parse(line));
  return parsed;
}

// The accelerometer's needle turns at most 6 degrees a tick: `wait` runs
// frames at the session's rate, carrying fractions of a frame over.
TEST(SessionClock, WaitRunsFramesAtTheRate) {
  // At the default rate, 0.5 s is 9 frames, so 18 a second: 9 ticks of 6 degrees take 160.382 to
  // 214.382. Then 0.02 s is 0.36 of a frame and runs none; 0.04 s more brings the carried total to
  // 1.08, one frame, giving 220.382.
  const Outcome outcome = panel_host("run " CORVEL1_MODULE " Gmeter",
                                     "update\n"
                                     "expect 1 angle 160.382 0.001\n"
                                     "set 351 6240\n"
                                     "wait 0.5\n"  // 9 frames
                                     "expect 1 angle 214.382 0.001\n"
                                     "wait 0.02\n"  // a third of a frame: nothing yet
                                     "expect 1 angle 214.382 0.001\n"
                                     "wait 0.04\n"  // the carried third makes one frame
                                     "expect 1 angle 220.382 0.001\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // All four expects held, and the summary is the last line printed.
  EXPECT_EQ(outcome.out.back(), "4 passed, 0 failed");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST(SessionClock, RateSetsFramesPerSecond) {
  // At 36 frames a second, 0.5 s is 18 frames, 108 degrees past 160.382, giving 268.382.
  const Outcome outcome = panel_host("run --rate 36 " CORVEL1_MODULE " Gmeter",
                                     "update\nset 351 6240\nwait 0.5\nexpect 1 angle 268.382 0.001\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err << outcome.out.front();
  // A rate outside 1 ... 60 is refused, with the accepted range in the message.
  EXPECT_EQ(panel_host("run --rate 0 " CORVEL1_MODULE " Gmeter").err,
            "panel-host: --rate 0: expected 1 ... 60 frames per second\n");
}

class PanelSession : public testing::Test {
 protected:
  // Two gauges from two modules, the second 320 pixels to the right; the file is written again on
  // each call.
  static std::string panel() {
    return write_file("two_modules.cfg",
                      "[Window00]\nsize_mm=700,400\n"
                      "gauge00=Corvel1!Clock, 0, 0\n"
                      "gauge01=ID_Norva_AltimMtr!ID_Norva_AltimMtr, 320, 0\n");
  }
  static Outcome run(const std::string& script) {
    // --gauges gives the folder of the Corvel1 module, where the altimeter's module also lies.
    return panel_host(
        "run " + panel() + " --gauges " + std::filesystem::path(CORVEL1_MODULE).parent_path().string(),
        script);
  }
};

TEST_F(PanelSession, GaugesAreInstancesInPanelOrder) {
  // Events in order: update prints instance 1, state prints instance 2 after use 2, click and
  // hover print one each, state all prints both instances, and new prints the third instance.
  const Outcome outcome =
      run("set 74 1200\nupdate\nuse 2\nstate\nclick 150 100\nhover 60 180\nstate all\nnew\n");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<json> lines = events(outcome);
  ASSERT_EQ(lines.size(), 7u);
  // update acts on every gauge and prints the current one.
  EXPECT_EQ(lines[0]["instance"], 1);
  EXPECT_EQ(lines[1]["instance"], 2);
  EXPECT_EQ(lines[1]["elements"][3]["value"], 365.76);  // 1200 ft in metres
  EXPECT_EQ(lines[2]["event"], "click");
  // Raw lines are compared here for the printed key order and spacing, which parsed JSON would
  // hide; out[2] matches lines[2] because every line before it is an event.
  EXPECT_EQ(outcome.out[2].rfind("{\"event\": \"click\", \"instance\": 2, \"at\": [150, 100]", 0), 0u);
  EXPECT_EQ(outcome.out[3].rfind("{\"event\": \"hover\", \"instance\": 2, \"at\": [60, 180]", 0), 0u);
  EXPECT_EQ(lines[4]["instance"], 1);
  EXPECT_EQ(lines[5]["instance"], 2);
  EXPECT_EQ(lines[6], json::parse(R"({"event": "instance", "instance": 3})"));
}

// The clock's knob sends its key event; the same corner of the metric
// altimeter (201 pixels high, so a little higher up) has no region.
TEST_F(PanelSession, ClicksGoToTheCurrentGauge) {
  // Each gauge's click is checked with one expect, so the summary counts two, and none fails.
  const Outcome outcome = run("click 10 250\nexpect keys 65657:0\nuse 2\nclick 10 150\nexpect keys none\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.back(), "2 passed, 0 failed");
}

TEST_F(PanelSession, MissingGaugeIsAPlaceholderWithoutElements) {
  const std::string path = write_file("placeholder.cfg",
                                      "[Window00]\nsize_mm=700,400\ngauge00=Corvel1!Clock, 0, 0\n"
                                      "gauge01=Corvel1!NoSuchGauge, 320, 0\n");
  const Outcome outcome = panel_host("run " + path, "use 2\nstate\nstate all\n");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find(path + ":4: warning: Corvel1!NoSuchGauge is shown as a placeholder"),
            std::string::npos)
      << outcome.err;
  // state prints instance 2 with no elements, and state all prints one line for each instance.
  ASSERT_EQ(outcome.out.size(), 3u);
  EXPECT_EQ(outcome.out[0], "{\"event\": \"update\", \"instance\": 2, \"elements\": []}");
  // --strict turns the missing gauge into an error: status 2 even with an empty script.
  EXPECT_EQ(panel_host("run --strict " + path, "").status, 2);
}

// passed holds the expected result of each expect line, in script order.
struct ExpectCase {
  const char* name;
  const char* module;
  const char* gauge;
  const char* script;
  std::vector<bool> passed;
};

void PrintTo(const ExpectCase& c, std::ostream* os) {
  *os << c.name;
}

class ExpectLine : public testing::TestWithParam<ExpectCase> {};

// Each expect prints its line; a failed one is also said on standard error as
// "FILE:LINE: LINE AS WRITTEN: got ACTUAL", and the summary names the failed
// lines.
TEST_P(ExpectLine, ReportsEachCheckAndTheSummary) {
  const ExpectCase& c = GetParam();
  const Outcome outcome = panel_host(std::string("run ") + c.module + " " + c.gauge, c.script);
  std::vector<std::string> script_lines;
  std::istringstream script(c.script);
  // Script lines are kept by index, so an event's line number, counted from 1, finds its text.
  for (std::string line; std::getline(script, line);) script_lines.push_back(line);
  std::vector<std::string> told;  // standard error's lines
  std::istringstream err(outcome.err);
  for (std::string line; std::getline(err, line);) told.push_back(line);
  std::vector<bool> passed;
  std::string failed_lines;
  std::size_t failed = 0;
  // Each failed expect must match the next line of standard error, in the same order.
  for (const json& event : events(outcome)) {
    if (event["event"] != "expect") continue;
    passed.push_back(event["passed"]);
    EXPECT_TRUE(event.contains("expected") && event.contains("actual") && event.contains("line"));
    if (event["passed"]) continue;
    const int line = event["line"];
    failed_lines += (failed_lines.empty() ? "" : ", ") + std::to_string(line);
    const std::string said = "stdin:" + std::to_string(line) + ": " +
                             script_lines.at(static_cast<std::size_t>(line - 1)) + ": got ";
    // Stops before indexing past the lines standard error holds.
    ASSERT_LT(failed, told.size()) << outcome.err;
    EXPECT_EQ(told[failed].rfind(said, 0), 0u) << told[failed];
    ++failed;
  }
  EXPECT_EQ(passed, c.passed);
  // Standard error holds nothing but one line for each failed expect.
  EXPECT_EQ(told.size(), failed) << outcome.err;
  // Status 1 when any expect failed, otherwise 0.
  EXPECT_EQ(outcome.status, failed > 0 ? 1 : 0) << outcome.err;
  const std::string summary =
      std::to_string(passed.size() - failed) + " passed, " + std::to_string(failed) + " failed";
  // One failure reads "(line L)" after the counts, more read "(lines A, B)", and with none the
  // summary ends after "failed".
  EXPECT_EQ(outcome.out.back(),
            failed == 0 ? summary : summary + (failed == 1 ? " (line " : " (lines ") + failed_lines + ")");
}

// What a failed expect says on standard error, with the actual value as its
// line shows it.
TEST(ExpectLine, FailureIsToldAsFileLineTheLineAndWhatItGot) {
  const std::string script = write_file("failing.script",
                                        "update\n  expect 1 value 101  \nclick 40 140\n"
                                        "expect keys none\nexpect 2 text \"1 2\"\n");
  // The script is a file argument rather than standard input, so each message starts with its
  // path.
  const Outcome outcome = panel_host("run " PROBE_MODULE " Probe " + script);
  EXPECT_EQ(outcome.status, 1);
  // Key events print as [id, value] pairs, and text prints in quotes.
  EXPECT_EQ(outcome.err, script + ":2: expect 1 value 101: got 100\n" + script +
                             ":4: expect keys none: got [[4660, 0]]\n" + script +
                             ":5: expect 2 text \"1 2\": got \"0\"\n");
  EXPECT_EQ(outcome.out.back(), "0 passed, 3 failed (lines 2, 4, 5)");
}

// Expands to two fields, the module and its gauge, inside one case's initialiser.
#define PROBE PROBE_MODULE, "Probe"
// Tolerances include their bound: 101 within 1 of 100 passes, but 99.5 within 0.4 of 100 fails;
// 0xA is read as 10, not the 11 shown; a hold for 3 gives three key events.
INSTANTIATE_TEST_SUITE_P(
    Fields, ExpectLine,
    testing::ValuesIn<ExpectCase>({
        {"needle_value",
         PROBE,
         "update\nexpect 1 value 100\nexpect 1 value 101\nexpect 1 value 101 1\n",
         {true, false, true}},
        {"needle_angle", PROBE, "update\nexpect 1 angle 100\nexpect 1 angle 99.5 0.4\n", {true, false}},
        {"string_text",
         PROBE,
         "set 7 1\nupdate\nexpect 2 text \"0\"\nexpect 2 text \"1 2\"\n",
         {true, false}},
        {"nan_equals_nan", PROBE, "set 5 nan\nupdate\nexpect 2 value nan\nexpect 2 value 0\n", {true, false}},
        {"slider_axes",
         PROBE,
         "update\nexpect 3 x 0\nexpect 3 y 1\nexpect 3 offset_x 0\nexpect 3 offset_y 0\n",
         {true, false, true, true}},
        {"icon_picture",
         PROBE,
         "set 7 1\nupdate\nexpect 4 picture 11\nexpect 4 picture 0xA\n",
         {true, false}},
        {"flags",
         PROBE,
         "update\nexpect 0 image_flags 0x83\nexpect 0 hidden false\nexpect 0 hidden true\n",
         {true, true, false}},
        {"sprite_angle_value", CORVEL1_MODULE, "Gmeter", "update\nexpect 0 image_flags 3\n", {true}},
        {"keys",
         PROBE,
         "click 40 140\nexpect keys 4660:0\nexpect keys none\nclick 1 1\nexpect keys none\n",
         {true, false, true}},
        {"hold_keys", PROBE, "hold 40 140 3\nexpect keys 4660:0 4660:0 4660:0\n", {true}},
        {"cursor_and_tooltip",
         PROBE,
         "hover 5 5\nexpect cursor 5\nexpect cursor 1\nexpect tooltip \"probe\"\nexpect tooltip \"other\"\n",
         {true, false, true, false}},
    }),
    [](const auto& test) { return std::string(test.param.name); });

struct MultiAxisCase {
  const char* name;
  const char* script;
  std::vector<bool> passed;
};

TEST(ExpectLine, SpriteAndMovingImageAxes) {
  const Outcome sprite = panel_host("run " + std::filesystem::path(CORVEL1_MODULE).parent_path().string() +
                                        "/ID_Norva_AltimMtr.gau ID_Norva_AltimMtr",
                                    "set 74 1200\nupdate\nexpect 1 angle_value 12.5\nexpect 1 angle -12.5\n"
                                    "expect 1 x 0\nexpect 1 y 1\n");
  EXPECT_EQ(sprite.out.back(), "3 passed, 1 failed (line 6)");
  EXPECT_EQ(sprite.status, 1);
  // Element 4 of Hobb is checked on its y axis after variable 607 is set.
  const Outcome image = panel_host("run " CORVEL1_MODULE " Hobb", "set 607 3600\nupdate\nexpect 4 y 1\n");
  EXPECT_EQ(image.out.back(), "1 passed, 0 failed");
  EXPECT_EQ(image.status, 0);
}

struct MalformedCase {
  const char* script;
  const char* message;
};

class MalformedExpect : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedExpect, StopsTheRunWithStatusTwo) {
  // Each malformed line is the script's second line, after update, hence stdin:2 in every message.
  const Outcome outcome =
      panel_host("run " PROBE_MODULE " Probe", std::string("update\n") + GetParam().script);
  // A malformed expect ends the run with status 2, unlike a failed expect, which gives 1.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, std::string("panel-host: stdin:2: ") + GetParam().message + "\n");
}

// Probe has elements 0 to 4, so 9 is refused; expect keys and expect cursor need an earlier click,
// hold or hover.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedExpect,
    testing::ValuesIn<MalformedCase>({
        {"expect 9 value 1\n", "element '9' must lie in 0 ... 4"},
        {"expect 1 colour 1\n",
         "unknown field 'colour': expected value, x, y, angle_value, angle, offset_x, "
         "offset_y, text, picture, image_flags or hidden"},
        {"expect 3 value 1\n", "element 3 is a slider, which has no value; use x or y"},
        {"expect 1 text \"a\"\n", "element 1 is a needle, which has no text"},
        {"expect 1 value \"a\"\n", "value is compared with a number, not 'a'"},
        {"expect 1 value 1 -1\n", "tolerance '-1' must not be negative"},
        {"expect 1 value 0x-5\n", "expected value '0x-5' is not a whole number"},
        {"expect 2 text \"open\n", "a quoted text is not closed with '\"'"},
        {"expect keys 4660\n", "key event '4660' is not ID:VALUE"},
        {"expect keys none\n", "'expect keys' needs a click or hold before it"},
        {"expect cursor 5\n", "'expect cursor' needs a hover before it"},
        {"expect\n",
         "expected 'expect I FIELD VALUE [TOLERANCE], expect keys ID:VALUE ... | none, expect cursor C "
         "or expect tooltip \"TEXT\"'"},
    }));

TEST(CommandLine, VersionHelpAndUnknownCommands) {
  const Outcome version = panel_host("--version");
  EXPECT_EQ(version.status, 0);
  ASSERT_EQ(version.out.size(), 1u);
  // --version prints one line starting with the program's name.
  EXPECT_EQ(version.out[0].rfind("panel-host ", 0), 0u);
  const Outcome help = panel_host("help run");
  EXPECT_EQ(help.status, 0);
  std::string text;
  for (const std::string& line : help.out) text += line + "\n";
  EXPECT_NE(text.find("expect keys ID:VALUE"), std::string::npos);
  EXPECT_NE(text.find("wait SECONDS"), std::string::npos);
  const Outcome run_help = panel_host("run --help");
  EXPECT_EQ(run_help.status, 0);
  // help run and run --help print the same number of lines.
  EXPECT_EQ(run_help.out.size(), help.out.size());
  // Unknown commands are named on standard error, with different wording at the top level and
  // under help.
  EXPECT_EQ(panel_host("fly").err, "panel-host: unknown command 'fly' (see panel-host --help)\n");
  EXPECT_EQ(panel_host("help fly").err, "panel-host: help: unknown command 'fly'\n");
}

// `help` and `--help` give the program's help: every command with its line.
TEST(CommandLine, HelpListsEveryCommandWithItsDescription) {
  const Outcome help = panel_host("help");
  const Outcome dashes = panel_host("--help");
  ASSERT_EQ(help.status, 0) << help.err;
  ASSERT_EQ(dashes.status, 0) << dashes.err;
  EXPECT_EQ(help.out, dashes.out);
  std::string text;
  for (const std::string& line : help.out) text += line + "\n";
  for (const char* command : {"help", "inspect", "run", "render", "import", "serve", "variables"}) {
    // A command must start a line after two spaces and be followed by a blank, so its name inside
    // another word does not count.
    const std::size_t at = text.find("\n  " + std::string(command) + " ");
    ASSERT_NE(at, std::string::npos) << command << " is not listed:\n" << text;
    // Its one-line description follows on the same line.
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    EXPECT_GT(line.size(), std::string(command).size() + 12) << line;
  }
}

// The host's catalogue, as a table and as JSON: the same variables and key
// events, in ascending id, from the one table.
TEST(CommandLine, VariablesListsTheCatalogueAsATableAndAsJson) {
  const Outcome table = panel_host("variables");
  const Outcome as_json = panel_host("variables --json");
  ASSERT_EQ(table.status, 0) << table.err;
  ASSERT_EQ(as_json.status, 0) << as_json.err;
  ASSERT_EQ(as_json.out.size(), 1u);
  const json catalogue = json::parse(as_json.out[0]);
  std::string text;
  for (const std::string& line : table.out) text += line + "\n";
  for (const char* list : {"variables", "key_events"}) {
    ASSERT_GT(catalogue[list].size(), 5u) << list;
    // Starting at 0 and requiring each id to be greater keeps ids strictly ascending with no
    // duplicates, and makes the first id at least 1.
    unsigned previous = 0;
    for (const json& row : catalogue[list]) {
      const unsigned id = row["id"];
      EXPECT_GT(id, previous) << list;
      previous = id;
      const std::string name = row["name"];
      // Each id followed by a blank, and each name, must appear somewhere in the table text.
      EXPECT_NE(text.find(std::to_string(id) + " "), std::string::npos) << id;
      EXPECT_NE(text.find(name), std::string::npos) << name;
    }
  }
  // The fifth variable, with its unit and range.
  EXPECT_EQ(catalogue["variables"][4],
            json::parse(R"({"id": 61, "name": "indicated airspeed", "unit": "knots",
                                                       "min": 0.0, "max": 200.0})"));
  // The table shows each id in decimal and in hex: 61 is 0x3D, and 65883 is 0x1015B.
  EXPECT_NE(text.find("   61  0x3D     indicated airspeed"), std::string::npos) << text;
  EXPECT_NE(text.find("  65883  0x1015B    altimeter setting: increase"), std::string::npos) << text;
}

// inspect gives each scale point, in table order, the angle the host reads
// for it: the altimeter's 0 straight up, and 999 a pixel to its left,
// almost a full turn clockwise on.
TEST(CommandLine, InspectGivesEveryScalePointItsAngle) {
  const Outcome altimeter = panel_host("inspect " CORVEL1_MODULE " Altimetro");
  ASSERT_EQ(altimeter.status, 0) << altimeter.err;
  const json needle = json::parse(altimeter.out.at(0))["gauges"][0]["elements"][1];
  ASSERT_EQ(needle["kind"], "needle");
  ASSERT_EQ(needle["scale"].size(), 2u);
  // Value 0 sits at (156, 41) with angle -90, straight up.
  EXPECT_EQ(needle["scale"][0], json::parse(R"({"value": 0.0, "x": 156, "y": 41, "angle": -90.0})"));
  EXPECT_EQ(needle["scale"][1]["value"], 999.0);
  // 269.4595 is -90 plus 359.4595, just short of a full turn.
  EXPECT_NEAR(needle["scale"][1]["angle"].get<double>(), 269.4595, 1e-4);
}

TEST(CommandLine, FileErrorsNameTheFile) {
  const std::string folder = testing::TempDir();
  // A folder given where the script file goes is refused with status 2 and its path.
  const Outcome script_folder = panel_host("run " CORVEL1_MODULE " Gmeter " + folder);
  EXPECT_EQ(script_folder.status, 2);
  EXPECT_EQ(script_folder.err, "panel-host: " + folder + ": is a directory\n");
  const std::string script = write_file("bad.script", "update\nwarp 9\n");
  const Outcome bad = panel_host("run " CORVEL1_MODULE " Gmeter " + script);
  // An unknown command in a script file is reported with the file's path and its line, 2 here.
  EXPECT_EQ(bad.err, "panel-host: " + script + ":2: unknown command 'warp'\n");
  EXPECT_EQ(panel_host("inspect " + folder).err, "panel-host: " + folder + ": is a directory\n");
}

TEST(CommandLine, InspectPrintsOneLineUnlessPretty) {
  // Without --pretty, the whole inspection is one line of JSON.
  const Outcome compact = panel_host("inspect " PROBE_MODULE);
  ASSERT_EQ(compact.status, 0);
  EXPECT_EQ(compact.out.size(), 1u);
  EXPECT_GT(panel_host("inspect " PROBE_MODULE " --pretty").out.size(), 10u);
}

}  // namespace
