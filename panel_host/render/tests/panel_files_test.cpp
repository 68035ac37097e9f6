// Panels as simmers write them, through `panel-host render` and `run`: the
// test panels are read with warnings for what is skipped, drawn window by
// window or all in a row, with placeholders for gauges that cannot be had;
// what can be drawn is drawn and the rest named once; --strict makes
// warnings errors; --list reports every window and section. The numbers in
// the comments are the faults of issue 20 each case shows.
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

// Exit status, or -1 if the process did not exit normally, with the whole of standard output and
// standard error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string.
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
  // Every "PANELS" in the arguments is replaced; `at` is set in the loop condition before each
  // use.
  for (std::size_t at; (at = arguments.find("PANELS")) != std::string::npos;)
    arguments.replace(at, 6, PANELS_DIR);
  // Every call writes the same .out and .err files, so each result is read before the next call.
  const std::string base = temporary("call");
  const std::string command =
      std::string(PANEL_HOST) + " " + arguments + " > " + base + ".out 2> " + base + ".err";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(base + ".out"), read_file(base + ".err")};
}

// Splits on '\n'; a final newline does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kMulti = std::string(PANELS_DIR) + "/multi_window.cfg";
const std::string kLogic = std::string(PANELS_DIR) + "/logic_gauges.cfg";
const std::string kHands = std::string(PANELS_DIR) + "/many_hands.cfg";
// The line number is that of the gauge line in multi_window.cfg. GAUGES_DIR and PANELS_DIR are
// string literals, joined to the text at compile time.
const std::string kFuelFlowPlaceholder =
    "panel-host: " + kMulti +
    ":27: warning: FuelFlow!Fuel Flow Indicator is shown as a placeholder: module FuelFlow not found\n";
// The message lists the gauges the module has, in the order given here.
const std::string kAdfPlaceholder = "panel-host: " + kMulti +
                                    ":39: warning: Corvel1!ADF Display is shown as a placeholder: " GAUGES_DIR
                                    "/Corvel1.gau: no gauge named \"ADF Display\" (the module has: "
                                    "WiskeyBmp, Turn, Altimetro, Clock, Gmeter, "
                                    "RadioCompass, CompassNop, Hobb)\n";
const std::string kGpsPlaceholder = "panel-host: " + kMulti +
                                    ":48: warning: FakeGPS!GPS_500 is shown as a placeholder: " PANELS_DIR
                                    "/FakeGPS.gau: not a loadable gauge module (" PANELS_DIR
                                    "/FakeGPS.gau: file too short)\n";
const std::string kLogicWarnings =
    "panel-host: " + kLogic + ":14: warning: gauge03: no x and y; the gauge is placed at 0,0\n" +
    "panel-host: " + kLogic +
    ":12: warning: Tactical!SMS is shown as a placeholder: module Tactical not found\n" +
    "panel-host: " + kLogic + ":14: warning: FCS!FCS_Main is shown as a placeholder: module FCS not found\n";
// These reading warnings come in the order 10, 32, 23, not in line order.
const std::string kHandsReading = "panel-host: " + kHands +
                                  ":10: warning: title 'Window17' names no [Window17] section; skipped\n" +
                                  "panel-host: " + kHands +
                                  ":32: warning: ident 'main_panel' of [Window02] is also that of [Window00] "
                                  "(line 17); choosing by it takes "
                                  "[Window00]\n" +
                                  "panel-host: " + kHands +
                                  ":23: warning: htmlgauge00: this host cannot run HTML gauges; they are "
                                  "listed and drawn as placeholders (1 in "
                                  "this file)\n";
// Builds the "module not found" placeholder warning for a gauge line. For example, (20, "Left",
// "Missing") gives ":20: warning: Missing!Left is shown as a placeholder: module Missing not
// found".
std::string hands_placeholder(int line, const std::string& gauge, const std::string& module) {
  return "panel-host: " + kHands + ":" + std::to_string(line) + ": warning: " + module + "!" + gauge +
         " is shown as a placeholder: module " + module + " not found\n";
}
const std::string kHandsPlaceholders = hands_placeholder(19, "Engine Monitoring Display", "NotInstalled") +
                                       hands_placeholder(20, "Left", "Missing") +
                                       hands_placeholder(21, "Right", "Missing") +
                                       hands_placeholder(22, "Below", "Missing");

struct Drawing {
  const char* name;
  const char* arguments;  // after `render`, before -o
  int width, height;
  std::string warnings;  // stderr, whole
};

class PanelRender : public testing::TestWithParam<Drawing> {};

// Standard output must be just the PNG path and a newline, and standard error must equal the
// expected warnings exactly, so each problem is reported once and in that order.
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

// Rows of windows add a 16-pixel margin around each window. For every_window, 800 + 350 + 200 +
// 320 + 256 = 1926 plus six margins gives 2022 wide, and 16 + 29 + 330 + 16 = 391 high.
// window_by_section at --scale 0.5 turns Window03's listed 320 x 310 into 160 x 155.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRender,
    testing::Values(
        // The first visible window; PANEL_BG.BMP is Panel_Bg.bmp (400 x 150), so
        // size_mm=800 makes it 300 high.
        Drawing{"first_visible_window", "PANELS/multi_window.cfg", 800, 300, kFuelFlowPlaceholder},
        Drawing{"window_by_title", "PANELS/multi_window.cfg --window 'radio STACK' --gauges " GAUGES_DIR, 350,
                330, kAdfPlaceholder},
        Drawing{"hidden_window_by_ident", "PANELS/multi_window.cfg --window 225", 200, 150, kGpsPlaceholder},
        Drawing{"window_by_section", "PANELS/multi_window.cfg --window window03 --scale 0.5", 160, 155, ""},
        Drawing{"virtual_cockpit_at_its_pixel_size", "PANELS/multi_window.cfg --window VCockpit01", 256, 256,
                ""},
        // 7: every window that can be drawn, hidden ones and the virtual cockpit
        // too: 16-pixel margins and a 29-pixel title band over the tallest (330).
        Drawing{"every_window", "PANELS/multi_window.cfg --window all",
                16 + 800 + 16 + 350 + 16 + 200 + 16 + 320 + 16 + 256 + 16, 16 + 29 + 330 + 16,
                kFuelFlowPlaceholder + kAdfPlaceholder + kGpsPlaceholder},
        Drawing{"crlf_bom_tabs_and_case", "PANELS/windows_editor.cfg --strict", 460, 170, ""},
        // 8: one window in a row has its title too.
        Drawing{"all_of_a_single_window", "PANELS/windows_editor.cfg --window all --strict", 16 + 460 + 16,
                16 + 29 + 170 + 16, ""},
        // 1, 4: gauges of size zero are loaded and draw nothing; a gauge without
        // a position stands at 0,0.
        Drawing{"gauges_of_size_zero", "PANELS/logic_gauges.cfg", 400, 150, kLogicWarnings},
        // 3: pixel_size=256 is 256 x 256.
        Drawing{"texture_of_one_number", "PANELS/logic_gauges.cfg --window vcockpit01", 256, 256,
                "panel-host: " + kLogic + ":14: warning: gauge03: no x and y; the gauge is placed at 0,0\n"},
        // 7: 2D windows all hidden, or virtual cockpits only: the default falls back.
        Drawing{"hidden_windows_only", "PANELS/hidden_popups.cfg", 200, 110,
                "panel-host: " PANELS_DIR "/hidden_popups.cfg: the default window is Window00 \"Fuel and "
                "Electrical System Management\" (hidden): there is no visible 2D window\n"},
        Drawing{"virtual_cockpits_only", "PANELS/vcockpits_only.cfg", 200, 200,
                "panel-host: " PANELS_DIR
                "/vcockpits_only.cfg: the default window is VCockpit01: there is no 2D "
                "window\n"},
        // 6: size_mm=W without its bitmap is W x 3W/4.
        Drawing{
            "width_without_its_bitmap", "PANELS/many_hands.cfg --window cdu", 320, 240,
            kHandsReading + "panel-host: " + kHands +
                ":30: warning: background cdu_panel.bmp not found in " PANELS_DIR
                "; the window is drawn without it, and the height is taken as three quarters of the width: "
                "320 x 240\n"},
        // 5: a window that cannot be drawn costs that window only, named once.
        Drawing{
            "all_but_what_cannot_be_drawn", "PANELS/many_hands.cfg --window all", 16 + 800 + 16 + 320 + 16,
            16 + 29 + 300 + 16,
            kHandsReading + "panel-host: " + kHands +
                ":25: warning: [Window01] has neither size_mm= nor a background bitmap; it cannot be "
                "drawn\n" +
                kHandsPlaceholders + "panel-host: " + kHands +
                ":30: warning: background cdu_panel.bmp not found in " PANELS_DIR
                "; the window is drawn without it, and the height is taken as three quarters of the width: "
                "320 x 240\n"},
        // 13: every harmless section and key, and nothing for --strict to find.
        Drawing{"harmless_keys_strict", "PANELS/harmless_keys.cfg --strict", 400, 150, ""},
        Drawing{"harmless_keys_every_window_strict", "PANELS/harmless_keys.cfg --strict --window all",
                16 + 400 + 16 + 256 + 16, 16 + 29 + 256 + 16, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// 9: a title wider than its window widens its column.
TEST(PanelRender, HiddenWindowsAndTitlesWiderThanTheirWindow) {
  const std::string png = temporary("hidden_popups.png");
  const Outcome outcome = panel_host("render PANELS/hidden_popups.cfg --window all -o " + png);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Hidden windows are drawn without any warning.
  EXPECT_EQ(outcome.err, "");
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  // "Fuel and Electrical System Management (hidden)" is wider than its 200-pixel window.
  EXPECT_GT(cairo_image_surface_get_width(picture), 16 + 200 + 16 + 350 + 16 + 128 + 16 + 100);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 16 + 29 + 330 + 16);
  cairo_surface_destroy(picture);
}

// 11: choosing by an ident two windows share names both.
TEST(PanelRender, ASharedIdentNamesBothWindows) {
  // MAIN_PANEL matches both MAIN_PANEL and main_panel. The earlier window, Window00, is chosen
  // with a warning, and the exit status is 0.
  const Outcome outcome =
      panel_host("render PANELS/many_hands.cfg --window MAIN_PANEL -o " + temporary("ident.png"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(
      outcome.err.find("panel-host: " + kHands +
                       ": --window MAIN_PANEL names Window00 \"Main Panel\" (ident MAIN_PANEL) and Window02 "
                       "\"CDU\" (ident main_panel) (hidden); Window00 is chosen\n"),
      std::string::npos)
      << outcome.err;
}

// file_1024_night= is the background under --night; without one, the day's is darkened.
TEST(PanelRender, TheNightBackgroundUnderNight) {
  // Renders `arguments` and returns the red, green and blue of pixel (200, 100). On a
  // little-endian host cairo's word puts blue in byte 0 and red in byte 2.
  const auto corner = [](const std::string& arguments) {
    const std::string png = temporary("night.png");
    const Outcome outcome = panel_host("render " + arguments + " -o " + png);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    const unsigned char* at = cairo_image_surface_get_data(picture) +
                              100 * cairo_image_surface_get_stride(picture) +
                              4 * 200;  // clear of every gauge
    const std::vector<int> pixel = {at[2], at[1], at[0]};
    cairo_surface_destroy(picture);
    return pixel;
  };
  // The night background must give exactly 110, 30, 30 here, and the day picture must differ from
  // it.
  EXPECT_EQ(corner("PANELS/harmless_keys.cfg --night"), (std::vector<int>{110, 30, 30}));
  const std::vector<int> day = corner("PANELS/harmless_keys.cfg");
  EXPECT_NE(day, (std::vector<int>{110, 30, 30}));
  const std::string panel = temporary("no_night.cfg");
  // A panel with no night bitmap, so the day background is darkened under --night.
  std::ofstream(panel) << "[Window00]\nfile=" PANELS_DIR "/Panel_Bg.bmp\nsize_mm=400\n";
  const std::vector<int> darkened = corner(panel + " --night");
  // Red and green must both be lower than the day's; blue is not checked.
  EXPECT_LT(darkened[0], day[0]);
  EXPECT_LT(darkened[1], day[1]);
}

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
  // x 400 is on the placeholder's left edge, so red must be high and green low there; the point
  // (470, 222) inside must be dark in red.
  EXPECT_GT(pixel(400, 235)[0], 150);
  EXPECT_LT(pixel(400, 235)[1], 110);
  EXPECT_LT(pixel(470, 222)[0], 60);
  cairo_surface_destroy(picture);
}

// `message` only has to begin stderr's last line; anything after it is not checked.
struct Refusal {
  const char* name;
  const char* arguments;
  std::string message;  // the start of stderr's last line
};

class PanelRefusal : public testing::TestWithParam<Refusal> {};

// `rfind(message, 0) == 0` is a starts-with test on the last line.
TEST_P(PanelRefusal, ExitsWithStatusTwo) {
  const Outcome outcome = panel_host(GetParam().arguments);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  const std::vector<std::string> lines = lines_of(outcome.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind(GetParam().message, 0), 0u) << outcome.err;
}

// Output paths such as x.png are relative to the working directory. unknown_window checks only the
// start of the list of windows.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRefusal,
    testing::Values(
        // 13: --strict means the file has a real problem.
        Refusal{"strict_on_a_real_problem", "render PANELS/many_hands.cfg --strict -o x.png",
                "panel-host: " + kHands +
                    ":10: title 'Window17' names no [Window17] section; skipped (warnings are "
                    "errors when strict)"},
        // Nothing can be drawn: its only window has no size left.
        Refusal{"nothing_to_draw", "render PANELS/bad_size.cfg -o x.png",
                "panel-host: " PANELS_DIR
                "/bad_size.cfg:1: [Window00] has neither size_mm= nor a background bitmap"},
        Refusal{"nothing_to_draw_in_a_row", "render PANELS/bad_size.cfg --window all -o x.png",
                "panel-host: " PANELS_DIR "/bad_size.cfg: none of its windows can be drawn"},
        // 2: a virtual cockpit of size zero is run, not drawn.
        Refusal{
            "cockpit_of_size_zero", "render PANELS/logic_gauges.cfg --window VCockpit02 -o x.png",
            "panel-host: " + kLogic + ":22: [VCockpit02] is of size zero; its gauges run but draw nothing"},
        // 5: a window named that cannot be drawn is said once, as the error.
        Refusal{"window_that_cannot_be_drawn", "render PANELS/many_hands.cfg --window overhead -o x.png",
                "panel-host: " + kHands + ":25: [Window01] has neither size_mm= nor a background bitmap"},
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
  // The folder in the message is TempDir with its trailing separator cut off by the substr.
  EXPECT_EQ(outcome.err, "panel-host: " + panel + ":3: warning: background gone.bmp not found in " +
                             testing::TempDir().substr(0, testing::TempDir().size() - 1) +
                             "; the window is drawn without it\n");
  // The strict call does not pass --gauges, yet it must still fail with status 2.
  EXPECT_EQ(panel_host("render " + panel + " --strict -o " + png).status, 2);
}

TEST(PanelRefusal, AWindowThatCannotBeDrawnIsSaidOnce) {
  const Outcome outcome =
      panel_host("render PANELS/many_hands.cfg --window overhead -o " + temporary("x.png"));
  EXPECT_EQ(outcome.status, 2);
  // Equal first and last positions mean the phrase appears only once.
  EXPECT_EQ(outcome.err.find("neither size_mm"), outcome.err.rfind("neither size_mm")) << outcome.err;
}

TEST(PanelList, OneJsonLinePerWindowWithWhatWasFound) {
  // --list prints one JSON object per line: here nine, five windows followed by four other
  // sections. ordered_json keeps keys in their written order, so the dumps below compare as text.
  const Outcome outcome = panel_host("render PANELS/multi_window.cfg --list");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_EQ(lines.size(), 9u);
  std::vector<nlohmann::ordered_json> windows;
  for (const std::string& line : lines) windows.push_back(nlohmann::ordered_json::parse(line));
  std::string summary;
  for (const nlohmann::ordered_json& window : windows) {
    // Sections of kind "other" carry only their section name, line and keys.
    if (window["kind"] == "other") {
      // 13: the sections that change nothing, with their keys.
      summary += window["section"].get<std::string>() + " other " + window["line"].dump() + " " +
                 window["keys"].dump() + "\n";
      continue;
    }
    // Each window becomes one summary line, and each gauge shows "m" if its module was found and
    // "g" if its gauge was, so 13=-- found neither.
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
      "VCockpit01 vcockpit ''  [512,512] false visible=true: 0=mg 1=mg 2=mg 3=mg\n"
      "Window Titles other 4 {\"window00\":\"Main Panel\",\"window01\":\"Radio Stack\",\"window02\":\"GPS\","
      "\"window03\":\"Standby Instruments\"}\n"
      "Views other 69 {\"view_forward_windows\":\"MAIN_PANEL,RADIO_STACK_PANEL\"}\n"
      "Default View other 72 {\"x\":\"0\",\"y\":\"0\",\"size_x\":\"8192\",\"size_y\":\"4096\"}\n"
      "Color other 78 {\"day\":\"255,255,255\",\"night\":\"223,131,115\"}\n");
  // Every key is kept as written, and a gauge line's extra fields.
  EXPECT_EQ(windows[0]["keys"].dump(),
            R"({"file":"PANEL_BG.BMP","size_mm":"800","position":"7","visible":"1","ident":"MAIN_PANEL",)"
            R"("window_size_ratio":"1.000","window_pos":"0.0,0.6"})");
  EXPECT_EQ(windows[4]["keys"]["texture"], "$VC01_gauges");
  EXPECT_EQ(windows[4]["pixel_size"].dump(), "[256,256]");
  EXPECT_EQ(windows[1]["gauges"][2]["parameters"], "ADF1");
  EXPECT_EQ(windows[1]["gauges"][2]["box"].dump(), "[110,240,230,80]");
  EXPECT_EQ(windows[2]["gauges"][0]["parameters"], "NAV, 2");
  // Index 6 is the seventh gauge of Window00, number 13 in the summary, the placeholder whose
  // module FuelFlow is missing.
  EXPECT_EQ(windows[0]["gauges"][6]["problem"], "module FuelFlow not found");
}

// 1, 2, 4: what --list says of zero sizes, a missing position and HTML gauges;
// a bad gauge line is a warning and the rest is listed.
TEST(PanelList, SizesOfZeroAndWhatCannotBeDrawn) {
  const Outcome logic = panel_host("render PANELS/logic_gauges.cfg --list");
  ASSERT_EQ(logic.status, 0) << logic.err;
  EXPECT_EQ(logic.err,
            "panel-host: " + kLogic + ":14: warning: gauge03: no x and y; the gauge is placed at 0,0\n");
  const std::vector<std::string> lines = lines_of(logic.out);
  ASSERT_EQ(lines.size(), 4u);
  const auto main = nlohmann::ordered_json::parse(lines[0]);
  // Gauges of size zero list as [0,0,0,0]. gauge03, with no position and no size, lists x and y as
  // 0 and its width and height as null.
  EXPECT_EQ(main["gauges"][1]["box"].dump(), "[0,0,0,0]");
  EXPECT_EQ(main["gauges"][2]["box"].dump(), "[0,0,0,0]");
  EXPECT_EQ(main["gauges"][3]["box"].dump(), "[0,0,null,null]");
  const auto textured = nlohmann::ordered_json::parse(lines[1]);
  // A textured virtual cockpit reports both its size and its pixel_size.
  EXPECT_EQ(textured["size"].dump(), "[512,512]");
  EXPECT_EQ(textured["pixel_size"].dump(), "[256,256]");
  const auto logic_only = nlohmann::ordered_json::parse(lines[2]);
  EXPECT_EQ(logic_only["size"].dump(), "[0,0]");
  EXPECT_EQ(logic_only["problem"], "[VCockpit02] is of size zero; its gauges run but draw nothing");

  const Outcome hands = panel_host("render PANELS/many_hands.cfg --list");
  ASSERT_EQ(hands.status, 0) << hands.err;
  const std::vector<std::string> listed = lines_of(hands.out);
  ASSERT_GE(listed.size(), 3u);
  // The HTML gauge's whole object is compared, so the key order counts as well.
  EXPECT_EQ(nlohmann::ordered_json::parse(listed[0])["gauges"][5].dump(),
            R"({"number":0,"line":23,"kind":"html","file":"NavSystems/GPS/GPS.html","box":[500,20,280,250],)"
            R"("parameters":"","problem":"this host cannot run HTML gauges"})");
  EXPECT_EQ(nlohmann::ordered_json::parse(listed[1])["problem"],
            "[Window01] has neither size_mm= nor a background bitmap");
  EXPECT_EQ(nlohmann::ordered_json::parse(listed[2])["size"].dump(), "[320,240]");

  const Outcome bad_gauge = panel_host("render PANELS/bad_gauge.cfg --list");
  EXPECT_EQ(bad_gauge.status, 0);
  // A non-numeric x is a warning: x becomes 0 while y 10 is kept.
  EXPECT_EQ(bad_gauge.err,
            "panel-host: " PANELS_DIR
            "/bad_gauge.cfg:4: warning: gauge01: x 'x' is not a number; the gauge is placed at x 0\n");
  EXPECT_EQ(nlohmann::ordered_json::parse(lines_of(bad_gauge.out).at(0))["gauges"][0]["box"].dump(),
            "[0,10,null,null]");
}

// 1, 2, 7: gauges of size zero run; so do a virtual cockpit of size zero and
// the windows the default falls back to.
TEST(PanelRun, WhatIsNotDrawnIsRunAllTheSame) {
  const std::string script = temporary("logic.script");
  // "use 3" picks instance 3 and "state" prints an update event for it. The output must begin with
  // one that has at least one element.
  std::ofstream(script) << "use 3\nstate\n";
  const Outcome zero = panel_host("run PANELS/logic_gauges.cfg --gauges " GAUGES_DIR " " + script);
  EXPECT_EQ(zero.status, 0) << zero.err;
  EXPECT_EQ(zero.out.rfind("{\"event\": \"update\", \"instance\": 3, \"elements\": [{", 0), 0u) << zero.out;

  // Opening the ofstream again truncates the script, leaving only "state".
  std::ofstream(script) << "state\n";
  const Outcome cockpit =
      panel_host("run PANELS/logic_gauges.cfg --window vcockpit02 --gauges " GAUGES_DIR " " + script);
  EXPECT_EQ(cockpit.status, 0) << cockpit.err;
  EXPECT_EQ(cockpit.out.rfind("{\"event\": \"update\", \"instance\": 1, \"elements\": [{", 0), 0u)
      << cockpit.out;

  // Both panels have no plain visible 2D window; the run must name the default window on stderr
  // and still report instance 1.
  for (const std::string panel : {"hidden_popups", "vcockpits_only"}) {
    const Outcome fallback = panel_host("run PANELS/" + panel + ".cfg --gauges " GAUGES_DIR " " + script);
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_NE(fallback.err.find(": the default window is "), std::string::npos) << fallback.err;
    EXPECT_EQ(fallback.out.rfind("{\"event\": \"update\", \"instance\": 1, \"elements\": [{", 0), 0u);
  }
}

TEST(PanelRun, PlaceholderIsAnInstanceWithoutElements) {
  const std::string script = temporary("placeholder.script");
  std::ofstream(script) << "use 7\nstate\n";
  const Outcome outcome = panel_host("run PANELS/multi_window.cfg " + script);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The placeholder answers as an instance with an empty elements list, and that is the only line
  // printed.
  EXPECT_EQ(outcome.out, "{\"event\": \"update\", \"instance\": 7, \"elements\": []}\n");
}

}  // namespace
