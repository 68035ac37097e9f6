// Panels as simmers write them, through `panel-host render` and `run`: the
// test panels are read with warnings for what is skipped, drawn window by
// window or all in a row, with placeholders for gauges that cannot be had;
// --strict makes warnings errors; --list reports every window.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string temporary(const std::string& name) {
  return testing::TempDir() + "panel_files_" + std::to_string(::getpid()) + "_" + name;
}

// `panel-host ARGUMENTS`, with PANELS standing for the test panels' folder.
Outcome panel_host(std::string arguments) {
  for (std::size_t at; (at = arguments.find("PANELS")) != std::string::npos;)
    arguments.replace(at, 6, PANELS_DIR);
  const std::string base = temporary("call");
  const std::string command =
      std::string(PANEL_HOST) + " " + arguments + " > " + base + ".out 2> " + base + ".err";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(base + ".out"), read_file(base + ".err")};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kMulti = std::string(PANELS_DIR) + "/multi_window.cfg";
const std::string kSkippedSections =
    "panel-host: " + kMulti + ":69: warning: section [Views] is not used by the host; skipped\n" +
    "panel-host: " + kMulti + ":72: warning: section [Default View] is not used by the host; skipped\n" +
    "panel-host: " + kMulti + ":78: warning: section [Color] is not used by the host; skipped\n";

struct Drawing {
  const char* name;
  const char* arguments;  // after `render`, before -o
  int width, height;
  std::string warnings;  // stderr, whole
};

class PanelRender : public testing::TestWithParam<Drawing> {};

TEST_P(PanelRender, DrawsTheChosenWindowsAndWarnsOncePerProblem) {
  const std::string png = temporary(std::string(GetParam().name) + ".png");
  const Outcome outcome = panel_host(std::string("render ") + GetParam().arguments + " -o " + png);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, png + "\n");
  EXPECT_EQ(outcome.err, GetParam().warnings);
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(picture), GetParam().width);
  EXPECT_EQ(cairo_image_surface_get_height(picture), GetParam().height);
  cairo_surface_destroy(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRender,
    testing::Values(
        // The first visible window; PANEL_BG.BMP is Panel_Bg.bmp (400 x 150), so
        // size_mm=800 makes it 300 high.
        Drawing{
            "first_visible_window", "PANELS/multi_window.cfg", 800, 300,
            kSkippedSections + "panel-host: " + kMulti +
                ":27: warning: FuelFlow!Fuel Flow Indicator is shown as a placeholder: module FuelFlow not "
                "found\n"},
        Drawing{
            "window_by_title", "PANELS/multi_window.cfg --window 'radio STACK' --gauges " GAUGES_DIR, 350,
            330,
            kSkippedSections + "panel-host: " + kMulti +
                ":39: warning: Corvel1!ADF Display is shown as a placeholder: " GAUGES_DIR
                "/Corvel1.gau: no gauge named \"ADF Display\" (the module has: WiskeyBmp, Turn, Altimetro, "
                "Clock, Gmeter, RadioCompass, CompassNop, Hobb)\n"},
        Drawing{"hidden_window_by_ident", "PANELS/multi_window.cfg --window 225", 200, 150,
                kSkippedSections + "panel-host: " + kMulti +
                    ":48: warning: FakeGPS!GPS_500 is shown as a placeholder: " PANELS_DIR
                    "/FakeGPS.gau: not a loadable gauge module (" PANELS_DIR
                    "/FakeGPS.gau: file too short)\n"},
        Drawing{"window_by_section", "PANELS/multi_window.cfg --window window03 --scale 0.5", 160, 155,
                kSkippedSections},
        Drawing{"virtual_cockpit_at_its_pixel_size", "PANELS/multi_window.cfg --window VCockpit01", 256, 256,
                kSkippedSections},
        // Main panel, radio stack and standby side by side: 16-pixel margins and a
        // 29-pixel title band over the tallest (330).
        Drawing{
            "every_visible_window", "PANELS/multi_window.cfg --window all",
            16 + 800 + 16 + 350 + 16 + 320 + 16, 16 + 29 + 330 + 16,
            kSkippedSections + "panel-host: " + kMulti +
                ":27: warning: FuelFlow!Fuel Flow Indicator is shown as a placeholder: module FuelFlow not "
                "found\n" +
                "panel-host: " + kMulti +
                ":39: warning: Corvel1!ADF Display is shown as a placeholder: " + GAUGES_DIR +
                "/Corvel1.gau: no gauge named \"ADF Display\" (the module has: WiskeyBmp, Turn, Altimetro, "
                "Clock, Gmeter, RadioCompass, CompassNop, Hobb)\n"},
        Drawing{"crlf_bom_tabs_and_case", "PANELS/windows_editor.cfg --strict", 460, 170, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PanelRender, PlaceholderStandsWhereTheGaugeWould) {
  const std::string png = temporary("placeholder.png");
  ASSERT_EQ(panel_host("render PANELS/multi_window.cfg -o " + png).status, 0);
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  // gauge13 at 400, 215, 170 x 70: a red frame on its left edge, dark inside.
  auto pixel = [&](int x, int y) {
    const unsigned char* at = data + y * stride + 4 * x;
    return std::vector<int>{at[2], at[1], at[0]};
  };
  EXPECT_GT(pixel(400, 235)[0], 150);
  EXPECT_LT(pixel(400, 235)[1], 110);
  EXPECT_LT(pixel(470, 222)[0], 60);
  cairo_surface_destroy(picture);
}

struct Refusal {
  const char* name;
  const char* arguments;
  std::string message;  // the start of stderr's last line
};

class PanelRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PanelRefusal, ExitsWithStatusTwo) {
  const Outcome outcome = panel_host(GetParam().arguments);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  const std::vector<std::string> lines = lines_of(outcome.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind(GetParam().message, 0), 0u) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRefusal,
    testing::Values(
        Refusal{"strict_skipped_section", "render PANELS/multi_window.cfg --strict --window standby -o x.png",
                "panel-host: " + kMulti + ":69: section [Views] is not used by the host; skipped"},
        Refusal{"malformed_size", "render PANELS/bad_size.cfg -o x.png",
                "panel-host: " PANELS_DIR "/bad_size.cfg:2: width 'abc' is not a number"},
        Refusal{"malformed_gauge_line", "render PANELS/bad_gauge.cfg --list",
                "panel-host: " PANELS_DIR "/bad_gauge.cfg:4: x 'x' is not a number"},
        Refusal{"unknown_window", "render PANELS/multi_window.cfg --window Overhead -o x.png",
                "panel-host: " + kMulti + ": no window named 'Overhead' (there are: Window00 \"Main Panel\""},
        Refusal{"script_with_every_window",
                "render PANELS/multi_window.cfg --window all --script /dev/null -o x.png",
                "panel-host: --script drives the session of one window"},
        Refusal{"run_with_every_window", "run PANELS/multi_window.cfg --window all /dev/null",
                "panel-host: --window all: this command drives one window"},
        Refusal{"list_of_a_module", "render " GAUGES_DIR "/Corvel1.gau Clock --list",
                "panel-host: " GAUGES_DIR "/Corvel1.gau: --list lists the windows of a panel.cfg"},
        Refusal{"no_output", "render PANELS/windows_editor.cfg",
                "panel-host: render: give -o FILE.png, --animate FILE.webp or both"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PanelRender, MissingBackgroundIsAWarningWhenTheSizeIsGiven) {
  const std::string panel = temporary("no_bitmap.cfg");
  std::ofstream(panel) << "[Window00]\nsize_mm=120,60\nfile=gone.bmp\ngauge00=Corvel1!Clock, 0, 0, 60\n";
  const std::string png = temporary("no_bitmap.png");
  const Outcome outcome = panel_host("render " + panel + " --gauges " GAUGES_DIR " -o " + png);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "panel-host: " + panel + ":3: warning: background gone.bmp not found in " +
                             testing::TempDir().substr(0, testing::TempDir().size() - 1) +
                             "; the window is drawn without it\n");
  EXPECT_EQ(panel_host("render " + panel + " --strict -o " + png).status, 2);
}

TEST(PanelList, OneJsonLinePerWindowWithWhatWasFound) {
  const Outcome outcome = panel_host("render PANELS/multi_window.cfg --list");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, kSkippedSections);
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_EQ(lines.size(), 5u);
  std::vector<nlohmann::ordered_json> windows;
  for (const std::string& line : lines) windows.push_back(nlohmann::ordered_json::parse(line));
  std::string summary;
  for (const nlohmann::ordered_json& window : windows) {
    summary += window["section"].get<std::string>() + " " + window["kind"].get<std::string>() + " '" +
               window["title"].get<std::string>() + "' " + window["ident"].get<std::string>() + " " +
               window["size"].dump() + " " + window["background_found"].dump() +
               " visible=" + window["visible"].dump() + ":";
    for (const nlohmann::ordered_json& gauge : window["gauges"])
      summary += " " + gauge["number"].dump() + "=" + (gauge["module_found"].get<bool>() ? "m" : "-") +
                 (gauge["gauge_found"].get<bool>() ? "g" : "-");
    summary += "\n";
  }
  EXPECT_EQ(
      summary,
      "Window00 window 'Main Panel' MAIN_PANEL [800,300] true visible=true: 0=mg 1=mg 3=mg 10=mg 11=mg 12=mg "
      "13=--\n"
      "Window01 window 'Radio Stack' RADIO_STACK_PANEL [350,330] true visible=true: 0=mg 1=mg 2=m-\n"
      "Window02 window 'GPS' 225 [200,150] true visible=false: 0=m-\n"
      "Window03 window 'Standby Instruments' STANDBY [320,310] false visible=true: 0=mg 1=mg\n"
      "VCockpit01 vcockpit ''  [512,512] false visible=true: 0=mg 1=mg 2=mg 3=mg\n");
  // Every key is kept as written, and a gauge line's extra fields.
  EXPECT_EQ(windows[0]["keys"].dump(),
            R"({"file":"PANEL_BG.BMP","size_mm":"800","position":"7","visible":"1","ident":"MAIN_PANEL",)"
            R"("window_size_ratio":"1.000","window_pos":"0.0,0.6"})");
  EXPECT_EQ(windows[4]["keys"]["texture"], "$VC01_gauges");
  EXPECT_EQ(windows[4]["pixel_size"].dump(), "[256,256]");
  EXPECT_EQ(windows[1]["gauges"][2]["parameters"], "ADF1");
  EXPECT_EQ(windows[1]["gauges"][2]["box"].dump(), "[110,240,230,80]");
  EXPECT_EQ(windows[2]["gauges"][0]["parameters"], "NAV, 2");
  EXPECT_EQ(windows[0]["gauges"][6]["problem"], "module FuelFlow not found");
}

TEST(PanelRun, PlaceholderIsAnInstanceWithoutElements) {
  const std::string script = temporary("placeholder.script");
  std::ofstream(script) << "use 7\nstate\n";
  const Outcome outcome = panel_host("run PANELS/multi_window.cfg " + script);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "{\"event\": \"update\", \"instance\": 7, \"elements\": []}\n");
}

}  // namespace
