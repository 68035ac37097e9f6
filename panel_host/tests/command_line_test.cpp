// The panel-host command as its users script it: output lines, errors and
// exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "panel_host_command.h"

namespace {

using panel_host_tests::Outcome;
using panel_host_tests::panel_host;

// One refused invocation. `arguments` follows the program name. `file` and `reason` are two texts
// that the single error line must contain. For load errors they are the path and the cause. For
// option errors, which have no file, `file` holds the opening of the line and `reason` holds its
// hint or detail.
struct BadModuleCase {
  std::string arguments;
  std::string file;
  std::string reason;
};

// gtest prints a failing parameter through this overload. Printing the arguments alone names the
// case, instead of a dump of the struct's bytes.
void PrintTo(const BadModuleCase& c, std::ostream* os) {
  *os << c.arguments;
}

// Three suites instantiate this fixture: loading errors, inputs that are not regular files, and
// option errors. All of them are held to the same one-line shape.
class BadModule : public testing::TestWithParam<BadModuleCase> {};

// A refusal exits 2, prints nothing on standard output and ends standard error with exactly one
// newline. The gauge-fault tests expect status 3 instead, so the two kinds of failure can be told
// apart by status.
TEST_P(BadModule, OneLineNamingTheFileAndStatusTwo) {
  const Outcome outcome = panel_host(GetParam().arguments);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.out.empty());
  // Counting newlines, instead of comparing the whole text, pins the error to one line while
  // leaving its wording free. The captured standard error is streamed into any failure.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().file), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().reason), std::string::npos) << outcome.err;
}

// This is a plain text file from the test data, given as a module path. It reaches the refusal for
// something that exists but cannot be loaded.
const std::string kScriptFile = std::string(TEST_DATA_DIR) + "/probe_module/bitmaps.txt";

// The PROBE_* and CORVEL1_MODULE names are pasted next to string literals, so they must expand to
// string literals. For `run`, the path searched for is the input that failed: the module when the
// gauge name is unknown, and the script when the script is missing.
INSTANTIATE_TEST_SUITE_P(Loading, BadModule,
                         testing::ValuesIn<BadModuleCase>({
                             {"inspect /nonexistent/x.gau", "/nonexistent/x.gau", "no such file"},
                             {"inspect " + kScriptFile, kScriptFile, "not a loadable gauge module"},
                             {"inspect " PROBE_NO_LINKAGE, PROBE_NO_LINKAGE, "exports no Linkage"},
                             {"inspect " PROBE_NO_IMPORT, PROBE_NO_IMPORT, "exports no ImportTable"},
                             {"inspect " PROBE_WRONG_ID, PROBE_WRONG_ID, "module id 20"},
                             {"inspect " PROBE_MODULE " Nothing", PROBE_MODULE, "no gauge named \"Nothing\""},
                             {"run " CORVEL1_MODULE " Nothing", CORVEL1_MODULE, "no gauge named \"Nothing\""},
                             {"run " PROBE_MODULE " Probe /nonexistent/script", "/nonexistent/script",
                              "no such file"},
                         }));

// Inputs that are not files, refused before anything is read from them.
const std::string kFolder = TEST_DATA_DIR;
// A real protocol file from the examples. The import cases can pass it as the valid input and so
// reach the check on the other argument, the one that is not a file.
const std::string kProtocol = std::string(TEST_DATA_DIR) + "/../../examples/flightgear/panel-vars.xml";

INSTANTIATE_TEST_SUITE_P(NotFiles, BadModule,
                         testing::ValuesIn<BadModuleCase>({
                             {"inspect " + kFolder, kFolder, "is a directory"},
                             {"run " PROBE_MODULE " Probe /dev/zero", "/dev/zero", "is a device, not a file"},
                             {"run " PROBE_MODULE " Probe " + kFolder, kFolder, "is a directory"},
                             {"render /dev/zero -o /dev/null.png", "/dev/zero", "is a device, not a file"},
                             {"import --protocol " + kFolder + " " + kProtocol, kFolder, "is a directory"},
                             {"import --protocol " + kProtocol + " /dev/zero", "/dev/zero",
                              "is a device, not a file"},
                         }));

// Option errors are one line naming the command, as every other error.
INSTANTIATE_TEST_SUITE_P(Options, BadModule,
                         testing::ValuesIn<BadModuleCase>({
                             {"", "panel-host: name a command", "see panel-host --help"},
                             {"--bogus", "panel-host: unknown option '--bogus'", "see panel-host --help"},
                             {"frobnicate", "panel-host: unknown command 'frobnicate'",
                              "see panel-host --help"},
                             {"inspect " PROBE_MODULE " --bogus", "panel-host: inspect: ", "--bogus"},
                             {"render " PROBE_MODULE " Probe -o x.png --tolerance 300",
                              "panel-host: render: ", "--tolerance: Value 300 not in range 0 to 255"},
                             {"import " + kProtocol, "panel-host: import: ", "--protocol is required"},
                             {"run --rate", "panel-host: run: ", "see panel-host run --help"},
                         }));

// Each of these spellings must exit 0, put text on standard output and leave standard error empty.
// Together they cover general help, help for one command reached two ways, and the version.
TEST(Help, AndVersionPrintOnStandardOutputAndExitZero) {
  for (const char* arguments : {"--help", "-h", "help", "help render", "render --help", "--version"}) {
    const Outcome outcome = panel_host(arguments);
    EXPECT_EQ(outcome.status, 0) << arguments;
    EXPECT_FALSE(outcome.out.empty()) << arguments;
    EXPECT_EQ(outcome.err, "") << arguments;
  }
  // The general help must document exit statuses. Output is held as lines, so the lines are
  // searched for one that begins with "Exit status: 0 done".
  const std::vector<std::string> help = panel_host("--help").out;
  EXPECT_TRUE(std::any_of(help.begin(), help.end(),
                          [](const std::string& line) { return line.starts_with("Exit status: 0 done"); }));
}

// A line that never ends (a binary file, a pipe from /dev/zero) is refused
// at the bound instead of filling memory.
TEST(EndlessLine, IsRefusedNamingTheFileAndLine) {
  // The process id in each name keeps test processes that share TempDir from writing the same
  // files.
  const std::string script = testing::TempDir() + "endless_" + std::to_string(::getpid()) + ".script";
  const std::string panel = testing::TempDir() + "endless_" + std::to_string(::getpid()) + ".cfg";
  std::ofstream(script) << "set 900 1\n" << std::string((1 << 20) + 1, 'x');
  std::ofstream(panel) << "[Window00]\n" << std::string((1 << 20) + 1, ' ');
  const Outcome run = panel_host("run " PROBE_MODULE " Probe " + script);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(script + ":2: the line is longer than 1048576 characters"), std::string::npos)
      << run.err;
  const Outcome render = panel_host("render " + panel + " -o " + testing::TempDir() + "endless.png");
  EXPECT_EQ(render.status, 2);
  EXPECT_NE(render.err.find(panel + ":2: the line is longer than 1048576 characters"), std::string::npos)
      << render.err;
  std::remove(script.c_str());
  std::remove(panel.c_str());
}

// A script that `run` must stop on, and the error text that must follow "stdin:".
struct BadLineCase {
  std::string script;
  std::size_t lines_before;  // output lines printed before the bad line
  std::string message;
};

void PrintTo(const BadLineCase& c, std::ostream* os) {
  *os << c.message;
}

class BadScriptLine : public testing::TestWithParam<BadLineCase> {};

// The script arrives on standard input, hence "stdin:" in the message. Every valid command before
// the bad line must already have printed its output line (`lines_before` of them) before the run
// stops with status 2.
TEST_P(BadScriptLine, StopsWithLineNumberAfterEarlierOutput) {
  const Outcome outcome = panel_host("run " CORVEL1_MODULE " Gmeter", GetParam().script);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out.size(), GetParam().lines_before);
  // Standard error is compared whole: prefix, source, line number, message and the single newline.
  EXPECT_EQ(outcome.err, "panel-host: stdin:" + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptLine,
    testing::ValuesIn<BadLineCase>({
        {"update\nset 351\n", 1, "2: expected 'set ID VALUE'"},
        {"# comment\n\nset x 1\n", 0, "3: variable id 'x' is not a whole number"},
        {"set 351 fast\n", 0, "1: value 'fast' is not a decimal number, nan, inf or -inf"},
        {"set 351 1e999\n", 0, "1: value '1e999' is out of range"},
        {"update 0\n", 0, "1: pass count '0' must lie in 1 ... 1000000"},
        {"state\nclick 1\n", 1, "2: expected 'click X Y'"},
        {"fly\n", 0, "1: unknown command 'fly'"},
        {"use 9\n", 0, "1: there is no instance 9"},
        {"kill\nupdate\n", 0, "2: no current instance (it was killed; 'use K' or 'new' makes one current)"},
        {"new\nuse 1\nkill\nuse 1\n", 1, "4: instance 1 was killed"},
        {"service 4\n", 0, "1: service needs a version 800 gauge; \"Gmeter\" has version 700"},
        // The mouse names a pixel of the gauge's own, 302 x 302.
        {"click 302 10\n", 0,
         "1: (302, 10) lies outside gauge \"Gmeter\", whose pixels are x 0 ... 301, y 0 ... 301"},
        {"click 301 301\nhold -1 5 3\n", 1,
         "2: (-1, 5) lies outside gauge \"Gmeter\", whose pixels are x 0 ... 301, y 0 ... 301"},
        {"hover 0 302\n", 0,
         "1: (0, 302) lies outside gauge \"Gmeter\", whose pixels are x 0 ... 301, y 0 ... 301"},
    }));

// Each line that `run` prints is a complete JSON object by itself, so lines are parsed one at a
// time.
nlohmann::json parse_line(const std::string& line) {
  return nlohmann::json::parse(line);
}

// `inspect` prints one JSON document spread over several output lines. The lines are joined back
// with newlines before parsing.
TEST(Inspect, ProbeModuleRecordsInDrawingOrder) {
  const Outcome outcome = panel_host("inspect " PROBE_MODULE);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string text;
  for (const std::string& line : outcome.out) text += line + "\n";
  const nlohmann::json module = nlohmann::json::parse(text);
  EXPECT_EQ(module["import_table"], nlohmann::json::parse("[[15, true], [0, false]]"));
  // The linkage version is compared as 0x800, the same number the fault module declares as
  // kLinkageVersion800.
  EXPECT_EQ(module["linkage"]["version"], 0x800);
  const nlohmann::json& gauge = module["gauges"][0];
  EXPECT_EQ(gauge["size"], nlohmann::json::parse("[200, 200]"));
  std::vector<std::string> kinds;
  for (const auto& element : gauge["elements"]) kinds.push_back(element["kind"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"static_image", "needle", "string", "slider", "icon"}));
  // The string element reports a null bitmap_size, and the needle reports an empty failures array
  // rather than omitting it.
  EXPECT_EQ(gauge["elements"][2]["bitmap_size"], nullptr);
  EXPECT_EQ(gauge["elements"][1]["failures"], nlohmann::json::array());
  EXPECT_EQ(gauge["mouse"][1]["tooltip_text"], "probe");
  EXPECT_EQ(gauge["mouse"].back()["kind"], 0);
}

TEST(Run, PrintsStateClicksHoversAndInstances) {
  // The script "-" means standard input. Of the seven commands, the two `set`s print nothing,
  // which leaves exactly five output lines.
  const Outcome outcome =
      panel_host("run " PROBE_MODULE " Probe -",
                 "set 7 1\nset 5 nan\nupdate\nclick 40 140\nhover 5 5\nservice 4294967295\nnew\n");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_EQ(outcome.out.size(), 5u);
  // rfind with position 0 tests for a prefix. This pins the exact key order and spacing of the
  // update line's opening, not just its JSON meaning.
  EXPECT_EQ(outcome.out[0].rfind("{\"event\": \"update\", \"instance\": 1, \"elements\": [", 0), 0u)
      << outcome.out[0];
  const nlohmann::json update = parse_line(outcome.out[0]);
  // Variable 5 set to nan shows up in element 2 as the string "nan", because a JSON number cannot
  // hold NaN.
  EXPECT_EQ(update["elements"][2]["value"], "nan");
  EXPECT_EQ(update["elements"][4]["picture"], 11);
  // The click and hover lines are compared character for character, so a change in key order or
  // spacing fails here.
  EXPECT_EQ(outcome.out[1],
            "{\"event\": \"click\", \"at\": [40, 140], \"rect\": 4, \"cursor\": 2, \"key_events\": [[4660, "
            "0]], \"callbacks\": 0}");
  EXPECT_EQ(outcome.out[2],
            "{\"event\": \"hover\", \"at\": [5, 5], \"cursor\": 5, \"tooltip_id\": 7, \"tooltip_text\": "
            "\"probe\"}");
  // 4294967295 is the largest 32-bit unsigned value. It must come back unchanged, with no wrap or
  // sign.
  EXPECT_EQ(outcome.out[3], "{\"event\": \"service\", \"id\": 4294967295}");
  // `new` makes instance 2 and reports it, following instance 1 made when the run started.
  EXPECT_EQ(outcome.out[4], "{\"event\": \"instance\", \"instance\": 2}");
}

// The probe with its face stored top-down reads as the upright one: the same
// size, and clicks land in the same mouse rectangles.
TEST(TopDownBitmap, ReadsAsTheUprightOne) {
  // Both modules' inspect output is parsed the same way: the lines are rejoined, and only the
  // gauges array is kept for comparison.
  const auto gauges = [](const Outcome& outcome) {
    std::string text;
    for (const std::string& line : outcome.out) text += line + "\n";
    return nlohmann::json::parse(text)["gauges"];
  };
  const nlohmann::json top_down = gauges(panel_host("inspect " PROBE_TOP_DOWN));
  EXPECT_EQ(top_down[0]["size"], nlohmann::json::parse("[200, 200]"));
  // The whole gauges array of the top-down module must equal the upright one, not just its size.
  EXPECT_EQ(top_down, gauges(panel_host("inspect " PROBE_MODULE)));
  // The click points lie near the top and bottom edges and corners. If rows were read in the wrong
  // order, they would hit other mouse rectangles and the two outputs would differ.
  const std::string script = "click 40 140\nclick 25 5\nclick 5 5\nhover 45 145\nclick 199 199\n";
  const Outcome clicks = panel_host("run " PROBE_TOP_DOWN " Probe -", script);
  ASSERT_EQ(clicks.status, 0) << clicks.err;
  EXPECT_EQ(clicks.out, panel_host("run " PROBE_MODULE " Probe -", script).out);
  EXPECT_NE(clicks.out.at(0).find("\"rect\": 4"), std::string::npos) << clicks.out[0];
}

// `run` with no module is a usage error (status 2), unlike `--help`.
TEST(Run, HelpExitsCleanly) {
  EXPECT_EQ(panel_host("--help").status, 0);
  EXPECT_EQ(panel_host("run").status, 2);
}

}  // namespace
