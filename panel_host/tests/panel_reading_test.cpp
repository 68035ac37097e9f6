// Reading panel.cfg as simmers write it: what the reader accepts quietly, what
// a bad line spoils (only what it describes, with one warning), what stops it;
// the size of a window; finding files and gauges without regard to letter
// case; choosing windows; the --list report.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common/host_error.h"
#include "common/text_lines.h"
#include "panel_file/file_lookup.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_choice.h"
#include "panel_file/window_size.h"
#include "report/panel_listing.h"
#include "runtime/host.h"

namespace {

using panel_host::HostError;
using panel_host::PanelConfig;
using panel_host::Warnings;

// Every text is read under the name panel.cfg, which is why every expected message and note below
// starts with it.
PanelConfig parse(const std::string& text, Warnings& warnings) {
  std::istringstream in(text);
  return panel_host::parse_panel_config(in, "panel.cfg", warnings);
}

// Default stream formatting drops a zero fraction, so 100.0 prints as 100 and a file's +2.5 as
// 2.5; the expectations depend on this form.
std::string number_text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// One line per window, then one per gauge, with what the reader made of them.
std::string summary(const PanelConfig& config) {
  std::string out;
  // Windows come out in the order the reader stored them; the expectations show every [WindowNN]
  // by number first, then every [VCockpitNN], whatever their order in the file.
  for (const panel_host::PanelWindow& window : config.windows) {
    out += window.name + (window.kind == panel_host::PanelKind::VirtualCockpit ? " vc" : "") + " '" +
           window.title + "' ident=" + window.ident + " visible=" + (window.visible ? "1" : "0");
    // The line after '@' is that of the key that supplied the background: file= wins over
    // file_1024= in either order, and file_1024= alone fills it with its own line, as the cases
    // below show; the night file follows the same rule.
    if (!window.file.empty()) out += " file=" + window.file + "@" + std::to_string(window.file_line);
    if (!window.night_file.empty())
      out += " night=" + window.night_file + "@" + std::to_string(window.night_file_line);
    // Width and height are printed apart because size_mm may give a width alone; "size=640" then
    // means no height was read.
    if (window.width_mm) out += " size=" + number_text(*window.width_mm);
    if (window.height_mm) out += "," + number_text(*window.height_mm);
    // pixel_height is read whenever pixel_width is set; a single pixel_size value fills both, so
    // pixel_size=1024 prints pixels=1024,1024.
    if (window.pixel_width)
      out += " pixels=" + std::to_string(*window.pixel_width) + "," + std::to_string(*window.pixel_height);
    // The colour is one packed number with red lowest: background_color=16,32,48 gives 16 + 32*256
    // + 48*65536 = 3153936.
    if (window.background_colour) out += " colour=" + std::to_string(*window.background_colour);
    // These four keys are shown above in their own form and are left out here; every other key
    // appears raw, in file order, under the lower-case name the reader stores
    // (TEXTURES_BELOW_PANEL prints as textures_below_panel), so pixel_size and background_color
    // show both parsed and raw.
    for (const panel_host::PanelKey& key : window.keys)
      if (key.name != "file" && key.name != "size_mm" && key.name != "visible" && key.name != "ident")
        out += " " + key.name + "=" + key.value;
    out += "\n";
    for (const panel_host::PanelGaugeLine& gauge : window.gauges) {
      out += "  " + std::to_string(gauge.number) + "@" + std::to_string(gauge.line) + " " + gauge.module +
             "!" + gauge.gauge + " " + number_text(gauge.x) + "," + number_text(gauge.y);
      out += "," + (gauge.width ? number_text(*gauge.width) : "-");
      out += "," + (gauge.height ? number_text(*gauge.height) : "-");
      if (!gauge.parameters.empty()) out += " [" + gauge.parameters + "]";
      out += "\n";
    }
    // HTML gauges follow the ordinary ones and show only number, line, the file held in the gauge
    // field, and x,y; their size is not part of this summary.
    for (const panel_host::PanelGaugeLine& html : window.html_gauges)
      out += "  html " + std::to_string(html.number) + "@" + std::to_string(html.line) + " " + html.gauge +
             " " + number_text(html.x) + "," + number_text(html.y) + "\n";
  }
  return out;
}

// The other sections read: "[Name]@LINE key=value ...", one a line.
std::string sections_summary(const PanelConfig& config) {
  std::string out;
  // Only sections that are not windows are here, in file order, each with the line of its header;
  // [Window Titles] is kept here even though it also supplies window titles.
  for (const panel_host::PanelSection& section : config.sections) {
    out += "[" + section.name + "]@" + std::to_string(section.line);
    for (const panel_host::PanelKey& key : section.keys) out += " " + key.name + "=" + key.value;
    out += "\n";
  }
  return out;
}

// An empty result means no warning at all; each warning becomes one line in the form warning_text
// gives it, "panel.cfg:LINE: warning: ...".
std::string warning_lines(const Warnings& warnings) {
  std::string out;
  for (const panel_host::Warning& warning : warnings.list()) out += panel_host::warning_text(warning) + "\n";
  return out;
}

// name becomes the test's name through the lambda at the end of each instantiation; summary is the
// exact output of summary() expected for text.
struct Accepted {
  const char* name;
  std::string text;
  const char* summary;
};

class PanelAccepts : public testing::TestWithParam<Accepted> {};

// A case passes only if the file reads as expected and warns of nothing, so each quirk must be
// accepted quietly.
TEST_P(PanelAccepts, ReadsWithoutWarnings) {
  Warnings warnings;
  const PanelConfig config = parse(GetParam().text, warnings);
  EXPECT_EQ(summary(config), GetParam().summary);
  EXPECT_EQ(warning_lines(warnings), "");
}

INSTANTIATE_TEST_SUITE_P(
    Quirks, PanelAccepts,
    testing::Values(
        Accepted{"comments_whole_and_trailing",
                 "; a semicolon comment\n// a slash comment\n[Window00] ; trailing\nsize_mm=100,50 // wide\n"
                 "gauge03=Corvel1!Clock, 10,10 ; old clock\ngauge04=Corvel1!Gmeter, 20,20 // new\n",
                 "Window00 '' ident= visible=1 size=100,50\n  3@5 Corvel1!Clock 10,10,-,-\n"
                 "  4@6 Corvel1!Gmeter 20,20,-,-\n"},
        Accepted{"blanks_and_tabs",
                 "\n  [ Window00 ]  \n\tsize_mm \t=\t 100 , 50\n\n gauge00\t= Corvel1 ! Clock ,\t10 , 20 \n",
                 "Window00 '' ident= visible=1 size=100,50\n  0@5 Corvel1!Clock 10,20,-,-\n"},
        Accepted{"crlf_and_byte_order_mark",
                 "\xEF\xBB\xBF[Window00]\r\nsize_mm=100,50\r\ngauge00=Corvel1!Clock,1,2,30\r\n",
                 "Window00 '' ident= visible=1 size=100,50\n  0@3 Corvel1!Clock 1,2,30,-\n"},
        Accepted{
            "any_letter_case",
            "[WINDOW TITLES]\nWINDOW00=Main Panel\n[window00]\nFILE=Panel_BG.BMP\nSize_MM=100,50\nVISIBLE=0\n"
            "Ident=MAIN_PANEL\nGAUGE00=corvel1!clock, 1, 2\n",
            "window00 'Main Panel' ident=MAIN_PANEL visible=0 file=Panel_BG.BMP@4 size=100,50\n"
            "  0@8 corvel1!clock 1,2,-,-\n"},
        Accepted{"gauges_in_number_order_with_gaps",
                 "[Window00]\nsize_mm=10,10\ngauge10=A!Ten, 1, 1\ngauge2=A!Two, 2, 2\ngauge05=A!Five, 5, 5\n",
                 "Window00 '' ident= visible=1 size=10,10\n  2@4 A!Two 2,2,-,-\n  5@5 A!Five 5,5,-,-\n"
                 "  10@3 A!Ten 1,1,-,-\n"},
        Accepted{
            "names_with_spaces_and_parameters",
            "[Window00]\nsize_mm=10,10\ngauge00=My Radios!Radio Stack, 1, 2, 30, 40, NAV1, a,b ; note\n"
            "gauge01=A!B, 1, 2, , , only parameters\ngauge02=A!C, -5, +2.5, 30,\n",
            "Window00 '' ident= visible=1 size=10,10\n  0@3 My Radios!Radio Stack 1,2,30,40 [NAV1, a,b]\n"
            "  1@4 A!B 1,2,-,- [only parameters]\n  2@5 A!C -5,2.5,30,-\n"},
        Accepted{"width_alone_and_file_1024", "[Window00]\nfile_1024=bg_1024.bmp\nsize_mm=640\n",
                 "Window00 '' ident= visible=1 file=bg_1024.bmp@2 size=640 file_1024=bg_1024.bmp\n"},
        Accepted{
            "file_wins_over_file_1024_in_any_order",
            "[Window00]\nfile_1024=big.bmp\nfile=small.bmp\n[Window01]\nfile=small.bmp\nfile_1024=big.bmp\n",
            "Window00 '' ident= visible=1 file=small.bmp@3 file_1024=big.bmp\n"
            "Window01 '' ident= visible=1 file=small.bmp@5 file_1024=big.bmp\n"},
        Accepted{"window_keys_read_and_kept",
                 "[Window00]\nsize_mm=10,10\nposition=7\nwindow_size_ratio=1.000\nwindow_pos=0.0,0.6\n"
                 "window_size=0.3,0.4\nzorder=4\nnomenu=1\ntype=SPECIAL\nalpha=128\nsizeable=0\nchild_3d=1\n"
                 "render_3d_window=0\nno_luminous=1\nbackground_color=16,32,48\n",
                 "Window00 '' ident= visible=1 size=10,10 colour=3153936 position=7 window_size_ratio=1.000 "
                 "window_pos=0.0,0.6 window_size=0.3,0.4 zorder=4 nomenu=1 type=SPECIAL alpha=128 sizeable=0 "
                 "child_3d=1 render_3d_window=0 no_luminous=1 background_color=16,32,48\n"},
        Accepted{
            "virtual_cockpit_after_windows_sections_by_number",
            "[VCockpit01]\nsize_mm=512,512\npixel_size=256,256\ntexture=$VC01\ngauge00=A!B, 1, 1\n"
            "[Window Titles]\nWindow00=Main\nWindow01=Radios\n[Window01]\nsize_mm=20,20\n[Window00]\n"
            "size_mm=10,10\n",
            "Window00 'Main' ident= visible=1 size=10,10\nWindow01 'Radios' ident= visible=1 size=20,20\n"
            "VCockpit01 vc '' ident= visible=1 size=512,512 pixels=256,256 pixel_size=256,256 texture=$VC01\n"
            "  0@5 A!B 1,1,-,-\n"},
        // 1: logic and sound gauges are placed at size zero.
        Accepted{"gauges_of_size_zero",
                 "[Window00]\nsize_mm=10,10\ngauge00=Tactical!SMS, 0, 0, 0, 0\ngauge01=Sound!Engine,0,0,0\n",
                 "Window00 '' ident= visible=1 size=10,10\n  0@3 Tactical!SMS 0,0,0,0\n  1@4 Sound!Engine "
                 "0,0,0,-\n"},
        // 2: a virtual cockpit that holds only logic gauges.
        Accepted{
            "virtual_cockpit_of_size_zero",
            "[VCockpit02]\nsize_mm=0,0\npixel_size=0,0\ntexture=NO_TEXTURE\ngauge00=Logic!Bus, 0, 0, 0, 0\n",
            "VCockpit02 vc '' ident= visible=1 size=0,0 pixels=0,0 pixel_size=0,0 texture=NO_TEXTURE\n"
            "  0@5 Logic!Bus 0,0,0,0\n"},
        // 3: one value is a square texture.
        Accepted{"pixel_size_of_one_value", "[VCockpit01]\nsize_mm=512\npixel_size=1024\n",
                 "VCockpit01 vc '' ident= visible=1 size=512 pixels=1024,1024 pixel_size=1024\n"},
        Accepted{"night_backgrounds_file_night_wins",
                 "[Window00]\nfile_1024_night=big_night.bmp\nfile_night=night.bmp\nsize_mm=5,5\n",
                 "Window00 '' ident= visible=1 night=night.bmp@3 size=5,5 file_1024_night=big_night.bmp "
                 "file_night=night.bmp\n"},
        // 13: what published files carry and changes nothing here.
        Accepted{
            "harmless_window_keys",
            "[Window00]\nsize_mm=5,5\nwindowsize_ratio=1.000\nwindow_size=0.32\nalpha_blend=1\nident=0\n"
            "[VCockpit01]\nsize_mm=5,5\nTEXTURES_BELOW_PANEL=1\nTEXTURES_USE_ADDITIVE_BLEND=0\n"
            "disable_alpha_write=1\n",
            "Window00 '' ident=0 visible=1 size=5,5 windowsize_ratio=1.000 window_size=0.32 alpha_blend=1\n"
            "VCockpit01 vc '' ident= visible=1 size=5,5 textures_below_panel=1 "
            "textures_use_additive_blend=0 disable_alpha_write=1\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// 13: sections that change nothing here are read quietly and kept for --list.
TEST(PanelAcceptsSections, KnownSectionsAreKeptQuietly) {
  Warnings warnings;
  // The [VPainting01] line without '=' draws no warning here, unlike one in a window section, and
  // is not kept; key names are kept in lower case and values as written, spaces after commas
  // included.
  const PanelConfig config = parse(
      "[Window Titles]\nWindow00=Main\nVIEW_FORWARD_DIR=8.0, 0.0, 0.0\n[Window00]\nsize_mm=5,5\n"
      "[Views]\nVIEW_FORWARD_WINDOWS=MAIN_PANEL\n[Default View]\nX=0\n[Color]\nDay=255,255,255\n"
      "[VPainting01]\nlocation=0.1, 0.2\npainting00=reg.bmp?0,0,512,64\nno equals sign here\n[Fltsim]\n"
      "title=Light Twin\n",
      warnings);
  EXPECT_EQ(warning_lines(warnings), "");
  // A title from [Window Titles] reaches its window even though that section is also kept among
  // the others.
  EXPECT_EQ(config.windows.at(0).title, "Main");
  EXPECT_EQ(
      sections_summary(config),
      "[Window Titles]@1 window00=Main view_forward_dir=8.0, 0.0, 0.0\n"
      "[Views]@6 view_forward_windows=MAIN_PANEL\n[Default View]@8 x=0\n[Color]@10 day=255,255,255\n"
      "[VPainting01]@12 location=0.1, 0.2 painting00=reg.bmp?0,0,512,64\n[Fltsim]@16 title=Light Twin\n");
}

// warnings is the exact text of warning_lines() for the file, one line per warning in the order
// they are given; summary shows what was still read.
struct Skipped {
  const char* name;
  const char* text;
  const char* warnings;
  const char* summary;
};

class PanelSkips : public testing::TestWithParam<Skipped> {};

// Each bad line must cost only what it describes: the warnings match exactly, and the summary
// shows every other line still read.
TEST_P(PanelSkips, WithOneWarningPerProblem) {
  Warnings warnings;
  const PanelConfig config = parse(GetParam().text, warnings);
  EXPECT_EQ(warning_lines(warnings), GetParam().warnings);
  EXPECT_EQ(summary(config), GetParam().summary);
}

// Warnings(true) turns the first warning into a HostError, so the same files must fail with that
// first warning's text alone.
TEST_P(PanelSkips, StrictStopsAtTheFirstWarning) {
  Warnings strict(true);
  try {
    parse(GetParam().text, strict);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    const std::string first = GetParam().warnings;
    // The first warning line has ": warning: " (11 characters) cut to ": "; the find over the
    // whole text lands in the first line, where the first such text lies. "panel.cfg:3: warning:
    // unknown key 'zoom' in [Window00]; skipped" becomes "panel.cfg:3: unknown key 'zoom' in
    // [Window00]; skipped" plus the suffix below.
    const std::string expected =
        first.substr(0, first.find('\n')).replace(first.find(": warning: "), 11, ": ");
    EXPECT_EQ(std::string(error.what()), expected + " (warnings are errors when strict)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PanelSkips,
    testing::Values(
        Skipped{"unknown_sections_once_each",
                "[Autopilot]\nmode=1\n[Window00]\nsize_mm=5,5\n[Sound Bag]\nday=1\n",
                "panel.cfg:1: warning: section [Autopilot] is not used by the host; skipped\n"
                "panel.cfg:5: warning: section [Sound Bag] is not used by the host; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"unknown_key", "[Window00]\nsize_mm=5,5\nzoom=2\n",
                "panel.cfg:3: warning: unknown key 'zoom' in [Window00]; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"texture_outside_a_virtual_cockpit", "[Window00]\nsize_mm=5,5\ntexture=$x\n",
                "panel.cfg:3: warning: unknown key 'texture' in [Window00]; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"key_given_twice_first_kept",
                "[Window00]\nsize_mm=5,5\nSIZE_MM=6,6\ngauge01=A!B,1,1\ngauge01=A!C,2,2\n",
                "panel.cfg:3: warning: 'SIZE_MM' is given again in [Window00] (first on line 2); the first "
                "is kept\n"
                "panel.cfg:5: warning: 'gauge01' is given again in [Window00] (first on line 4); the first "
                "is kept\n",
                "Window00 '' ident= visible=1 size=5,5\n  1@4 A!B 1,1,-,-\n"},
        Skipped{"section_given_twice", "[Window00]\nsize_mm=5,5\n[WINDOW00]\nsize_mm=6,6\n",
                "panel.cfg:3: warning: section [WINDOW00] is given again (first on line 1); its lines are "
                "skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"key_before_any_section", "File=x.bmp\n[Window00]\nsize_mm=5,5\n",
                "panel.cfg:1: warning: 'File' stands before any section; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"line_without_equals_once",
                "[Window00]\nsize_mm=5,5\ngauge00 Corvel1!Clock\ngauge00 Corvel1!Clock\n",
                "panel.cfg:3: warning: expected KEY=VALUE, found 'gauge00 Corvel1!Clock'; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        // 12: messages keep the file's own spelling of names.
        Skipped{"names_as_the_file_spells_them",
                "[Window Titles]\nWindow17=iconpanel\nGPS=x\n[WINDOW00]\nsize_mm=5,5\nZoom=2\n",
                "panel.cfg:3: warning: 'GPS' in [Window Titles] is not a WindowNN title; skipped\n"
                "panel.cfg:6: warning: unknown key 'Zoom' in [WINDOW00]; skipped\n"
                "panel.cfg:2: warning: title 'Window17' names no [Window17] section; skipped\n",
                "WINDOW00 '' ident= visible=1 size=5,5\n"},
        Skipped{"text_after_a_header", "[Window00] x\nsize_mm=5,5\n",
                "panel.cfg:1: warning: text after the section header is ignored: 'x'\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"open_section_header", "[Window00\nsize_mm=5,5\n",
                "panel.cfg:1: warning: the section header '[Window00' lacks its ']'; read as [Window00]\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        // 11: two windows with one ident.
        Skipped{
            "ident_given_twice", "[Window00]\nsize_mm=5,5\nident=MAIN\n[Window01]\nsize_mm=5,5\nIdent=main\n",
            "panel.cfg:6: warning: ident 'main' of [Window01] is also that of [Window00] (line 3); choosing "
            "by it takes [Window00]\n",
            "Window00 '' ident=MAIN visible=1 size=5,5\nWindow01 '' ident=main visible=1 size=5,5\n"},
        Skipped{
            "html_gauges_once_per_file",
            "[Window00]\nsize_mm=5,5\nhtmlgauge00=NavSystems/GPS/gps.html, 1, 2, 30, 40\n[Window01]\n"
            "size_mm=5,5\nHTMLGAUGE01=b.html,0,0\nhtmlgauge00=a.html, 3, 4\n",
            "panel.cfg:3: warning: htmlgauge00: this host cannot run HTML gauges; they are listed and drawn "
            "as placeholders (3 in this file)\n",
            "Window00 '' ident= visible=1 size=5,5\n  html 0@3 NavSystems/GPS/gps.html 1,2\n"
            "Window01 '' ident= visible=1 size=5,5\n  html 0@7 a.html 3,4\n  html 1@6 b.html 0,0\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// A bad line spoils only what it describes: the key or the gauge is skipped,
// or the field taken as absent, and every other line is read.
INSTANTIATE_TEST_SUITE_P(
    BadValues, PanelSkips,
    testing::Values(
        Skipped{"size_not_a_number", "[Window00]\nsize_mm=abc\nvisible=0\n",
                "panel.cfg:2: warning: size_mm in [Window00]: width 'abc' is not a number; skipped\n",
                "Window00 '' ident= visible=0\n"},
        Skipped{
            "size_three_numbers", "[Window00]\nSize_MM=1,2,3\n",
            "panel.cfg:2: warning: Size_MM in [Window00]: expected width[,height], found '1,2,3'; skipped\n",
            "Window00 '' ident= visible=1\n"},
        Skipped{"visible_word", "[Window00]\nsize_mm=5,5\nvisible=yes\n",
                "panel.cfg:3: warning: visible in [Window00]: expected 0 or 1, found 'yes'; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"colour_two_channels", "[Window00]\nsize_mm=5,5\nbackground_color=1,2\n",
                "panel.cfg:3: warning: background_color in [Window00]: expected red,green,blue, found '1,2'; "
                "skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"colour_out_of_range", "[Window00]\nsize_mm=5,5\nbackground_color=1,2,256\n",
                "panel.cfg:3: warning: background_color in [Window00]: blue 256 lies outside 0 ... 255; "
                "skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{
            "pixel_size_fraction", "[VCockpit01]\npixel_size=10.5,3\nsize_mm=5,5\n",
            "panel.cfg:2: warning: pixel_size in [VCockpit01]: width 10.5 is not a whole number; skipped\n",
            "VCockpit01 vc '' ident= visible=1 size=5,5\n"},
        // 4: a gauge line without x and y is placed at 0,0.
        Skipped{"gauge_without_position",
                "[Window00]\nsize_mm=10,10\ngauge20=FCS!FCS_Main, // Main FCS gauge\n",
                "panel.cfg:3: warning: gauge20: no x and y; the gauge is placed at 0,0\n",
                "Window00 '' ident= visible=1 size=10,10\n  20@3 FCS!FCS_Main 0,0,-,-\n"},
        Skipped{"gauge_without_y", "[Window00]\nsize_mm=10,10\ngauge01=A!B, 5\n",
                "panel.cfg:3: warning: gauge01: no y; the gauge is placed at y 0\n",
                "Window00 '' ident= visible=1 size=10,10\n  1@3 A!B 5,0,-,-\n"},
        Skipped{"gauge_x_not_a_number", "[Window00]\nsize_mm=10,10\n; c\ngauge01=Corvel1!Clock, x, 10\n",
                "panel.cfg:4: warning: gauge01: x 'x' is not a number; the gauge is placed at x 0\n",
                "Window00 '' ident= visible=1 size=10,10\n  1@4 Corvel1!Clock 0,10,-,-\n"},
        Skipped{"gauge_y_infinite", "[Window00]\ngauge00=Corvel1!Clock, 1, inf, 20\n",
                "panel.cfg:2: warning: gauge00: y 'inf' is not a number; the gauge is placed at y 0\n",
                "Window00 '' ident= visible=1\n  0@2 Corvel1!Clock 1,0,20,-\n"},
        Skipped{"gauge_negative_width", "[Window00]\nGauge00=A!B, 1, 2, -5, 7\n",
                "panel.cfg:2: warning: Gauge00: width -5 lies outside 0 ... 100000; the gauge keeps its own "
                "width\n",
                "Window00 '' ident= visible=1\n  0@2 A!B 1,2,-,7\n"},
        Skipped{"gauge_without_bang",
                "[Window00]\nsize_mm=10,10\ngauge00=Corvel1 Clock, 1, 2\ngauge01=A!B,1,1\n",
                "panel.cfg:3: warning: gauge00: expected Module!Gauge, found 'Corvel1 Clock'; skipped\n",
                "Window00 '' ident= visible=1 size=10,10\n  1@4 A!B 1,1,-,-\n"},
        Skipped{"gauge_without_module", "[Window00]\ngauge00=!Clock, 1, 2\n",
                "panel.cfg:2: warning: gauge00: the module name before '!' is empty; skipped\n",
                "Window00 '' ident= visible=1\n"},
        Skipped{"gauge_without_gauge", "[Window00]\ngauge00=Corvel1! , 1, 2\n",
                "panel.cfg:2: warning: gauge00: the gauge name after '!' is empty; skipped\n",
                "Window00 '' ident= visible=1\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// message is the whole what() text, with no ": warning:" part, as these stop the reading whatever
// the Warnings object.
struct Malformed {
  const char* name;
  const char* text;
  const char* message;
};

class PanelRefuses : public testing::TestWithParam<Malformed> {};

// A plain Warnings is used, so the refusal cannot come from strictness; accepting the file fails
// the case outright.
TEST_P(PanelRefuses, NamingTheLineAndWhatIsWrong) {
  Warnings warnings;
  try {
    parse(GetParam().text, warnings);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Only a file without any window has nothing at all that could be drawn.
INSTANTIATE_TEST_SUITE_P(Files, PanelRefuses,
                         testing::Values(Malformed{"no_window_at_all", "[Views]\n; nothing else\n",
                                                   "panel.cfg: no [WindowNN] or [VCockpitNN] section"},
                                         Malformed{"only_bad_window_headers",
                                                   "[Window]\nsize_mm=5,5\n[WindowA0]\n",
                                                   "panel.cfg: no [WindowNN] or [VCockpitNN] section"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A line one character longer than kLongestTextLine stops the reading even without strictness; the
// message names the line, here 2, and the limit of 1048576 characters.
TEST(PanelRefusesLines, ALineLongerThanTheHostReads) {
  Warnings warnings;
  try {
    parse("[Window00]\n" + std::string(panel_host::kLongestTextLine + 1, 'x') + "\n", warnings);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), "panel.cfg:2: the line is longer than 1048576 characters");
  }
}

// background stands for what reading the window's bitmap would give, std::nullopt when it cannot
// be read; guessed is empty unless the height had to be guessed.
struct Sized {
  const char* name;
  const char* text;
  std::optional<panel_host::PanelBitmap> background;
  const char* size;  // "W x H", "W x H texture TW x TH", "zero" or the problem
  const char* guessed;
};

class WindowSizes : public testing::TestWithParam<Sized> {};

TEST_P(WindowSizes, FromTheKeysAndTheBackground) {
  Warnings warnings;
  const PanelConfig config = parse(GetParam().text, warnings);
  // front() has a window to return, since reading refuses a file without any window.
  const panel_host::WindowSize size = panel_host::window_size(config.windows.front(), GetParam().background);
  // text starts as "zero" or as the problem, and only a drawable size replaces it with numbers, so
  // a size of zero never prints dimensions; the texture is added only when the window has one.
  std::string text = size.zero ? "zero" : size.problem;
  if (size.drawable()) {
    text = number_text(size.width) + " x " + number_text(size.height);
    if (size.texture_width)
      text +=
          " texture " + std::to_string(*size.texture_width) + " x " + std::to_string(*size.texture_height);
  }
  EXPECT_EQ(text, GetParam().size);
  EXPECT_EQ(size.guessed_height, GetParam().guessed);
}

// Worked numbers: size_mm=800 over a 400 x 150 bitmap keeps the bitmap's shape, 800 * 150 / 400 =
// 300; without the bitmap the height is three quarters of the width, 1280 gives 960, and guessed
// says so; a cockpit width of 512 over a 256 x 128 texture gives 512 * 128 / 256 = 256. size_mm
// with both values ignores the bitmap; a bitmap alone sizes the window in its own pixels. Any
// zero, in width or texture, makes the window zero even when size_mm is not.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowSizes,
    testing::Values(Sized{"size_mm", "[Window00]\nsize_mm=320,200\nfile=x.bmp\n",
                          panel_host::PanelBitmap{10, 10}, "320 x 200", ""},
                    Sized{"width_height_from_bitmap", "[Window00]\nsize_mm=800\nfile=x.bmp\n",
                          panel_host::PanelBitmap{400, 150}, "800 x 300", ""},
                    Sized{"bitmap_alone", "[Window00]\nfile=x.bmp\n", panel_host::PanelBitmap{400, 150},
                          "400 x 150", ""},
                    // 6: a width without its bitmap.
                    Sized{"width_bitmap_missing", "[Window00]\nsize_mm=1280\nfile=gone.bmp\n", std::nullopt,
                          "1280 x 960", "the height is taken as three quarters of the width: 1280 x 960"},
                    Sized{"width_without_bitmap", "[Window00]\nsize_mm=100\n", std::nullopt, "100 x 75",
                          "the height is taken as three quarters of the width: 100 x 75"},
                    Sized{"cockpit_texture", "[VCockpit01]\nsize_mm=512,512\npixel_size=256,128\n",
                          std::nullopt, "512 x 512 texture 256 x 128", ""},
                    Sized{"cockpit_width_from_texture", "[VCockpit01]\nsize_mm=512\npixel_size=256,128\n",
                          std::nullopt, "512 x 256 texture 256 x 128", ""},
                    // 3: pixel_size=W is W x W.
                    Sized{"cockpit_square_texture", "[VCockpit01]\npixel_size=1024\n", std::nullopt,
                          "1024 x 1024 texture 1024 x 1024", ""},
                    // 2: a virtual cockpit of size zero.
                    Sized{"cockpit_of_size_zero", "[VCockpit01]\nsize_mm=0,0\npixel_size=0,0\n", std::nullopt,
                          "zero", ""},
                    Sized{"texture_of_size_zero", "[VCockpit01]\nsize_mm=512,512\npixel_size=0\n",
                          std::nullopt, "zero", ""},
                    Sized{"window_of_width_zero", "[Window00]\nsize_mm=0\nfile=x.bmp\n",
                          panel_host::PanelBitmap{400, 150}, "zero", ""},
                    Sized{"nothing_to_size_it", "; header on line 2\n[Window00]\nvisible=1\n", std::nullopt,
                          "[Window00] has neither size_mm= nor a background bitmap", ""},
                    Sized{"bitmap_missing_no_size", "[Window00]\nfile=gone.bmp\n", std::nullopt,
                          "[Window00] has no size_mm= and its background gone.bmp cannot be read", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A folder tree in memory for the case-blind lookup.
panel_host::DirectoryListing fake_folders(std::map<std::string, std::vector<std::string>> folders) {
  // The map is moved into the lambda, so the listing outlives its argument; an unknown folder
  // lists as empty, which looks the same as an empty one.
  return [folders = std::move(folders)](const std::string& folder) {
    const auto found = folders.find(folder);
    return found == folders.end() ? std::vector<std::string>() : found->second;
  };
}

// found is the path the lookup should return, joined with '/', or "" where it should return
// nothing.
struct Lookup {
  const char* name;
  const char* folder;
  const char* relative;
  const char* found;  // "" for none
};

class FileLookup : public testing::TestWithParam<Lookup> {};

TEST_P(FileLookup, IgnoresLetterCaseButPrefersAnExactMatch) {
  // panel holds two names that differ only in case, so the exact spelling must win over a folded
  // match; "." is listed for the current folder, which an empty folder argument stands for, and
  // the result then has no folder prefix.
  const auto listing = fake_folders({{"panel", {"panel_bg.bmp", "Panel_BG.BMP", "README.TXT", "Sub"}},
                                     {"panel/Sub", {"Inner.bmp"}},
                                     {".", {"panel", "Top.bmp"}}});
  const std::optional<std::string> found =
      panel_host::find_file(GetParam().folder, GetParam().relative, listing);
  EXPECT_EQ(found.value_or(""), GetParam().found);
}

// A backslash in the relative name separates folders, each folded in turn (SUB\inner.BMP finds
// panel/Sub/Inner.bmp); an empty name, a missing file or a missing folder finds nothing.
INSTANTIATE_TEST_SUITE_P(Names, FileLookup,
                         testing::Values(Lookup{"exact_lower", "panel", "panel_bg.bmp", "panel/panel_bg.bmp"},
                                         Lookup{"exact_mixed", "panel", "Panel_BG.BMP", "panel/Panel_BG.BMP"},
                                         Lookup{"folded", "panel", "readme.txt", "panel/README.TXT"},
                                         Lookup{"subfolder_with_backslash", "panel", "SUB\\inner.BMP",
                                                "panel/Sub/Inner.bmp"},
                                         Lookup{"current_folder", "", "top.bmp", "Top.bmp"},
                                         Lookup{"missing", "panel", "other.bmp", ""},
                                         Lookup{"missing_folder", "nowhere", "panel_bg.bmp", ""},
                                         Lookup{"nothing_named", "panel", "", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

// ".gau" is added unless the name already ends in it in any case, so local.GAU is not doubled.
// Folders are searched in the order given and the first holding a folded match wins, even where a
// later folder spells it exactly: LOCAL.GAU in panel beats local.gau in gauges.
TEST(ModuleLookup, AddsTheExtensionAndSearchesTheFoldersInOrder) {
  const auto listing =
      fake_folders({{"panel", {"LOCAL.GAU", "Broken.gau"}}, {"gauges", {"Corvel1.gau", "local.gau"}}});
  const std::vector<std::string> folders = {"panel", "gauges"};
  EXPECT_EQ(panel_host::find_module_file("corvel1", folders, listing).value_or(""), "gauges/Corvel1.gau");
  EXPECT_EQ(panel_host::find_module_file("Local", folders, listing).value_or(""), "panel/LOCAL.GAU");
  EXPECT_EQ(panel_host::find_module_file("local.GAU", folders, listing).value_or(""), "panel/LOCAL.GAU");
  EXPECT_FALSE(panel_host::find_module_file("Missing", folders, listing));
}

TEST(ModuleLookup, FindsAGaugeWithoutRegardToCase) {
  // The module at CORVEL1_MODULE is loaded for real; find_gauge folds case but needs the whole
  // name, gives nullptr when there is none, and reports the name as the module spells it, whereas
  // gauge() throws HostError for a missing one.
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(CORVEL1_MODULE);
  ASSERT_NE(module.find_gauge("hobb"), nullptr);
  EXPECT_STREQ(module.find_gauge("hobb")->name, "Hobb");
  EXPECT_STREQ(module.find_gauge("GMETER")->name, "Gmeter");
  EXPECT_EQ(module.find_gauge("Hob"), nullptr);
  EXPECT_THROW(module.gauge("NoSuchGauge"), HostError);
}

// Backgrounds by name, for choosing without files.
panel_host::BackgroundSizes backgrounds(std::map<std::string, panel_host::PanelBitmap> found = {}) {
  // Names are matched exactly, as std::map compares them; a file not in the map reads as missing,
  // and the default empty map makes every background unreadable.
  return [found = std::move(found)](const std::string& file) -> std::optional<panel_host::PanelBitmap> {
    const auto at = found.find(file);
    if (at == found.end()) return std::nullopt;
    return at->second;
  };
}

class WindowChoice : public testing::Test {
 protected:
  // Every window has size_mm, so all can be drawn and only names decide; Window00 is hidden, and
  // Window03's ident is Window01's section name, to test which wins. Reading warnings are dropped.
  WindowChoice() {
    Warnings warnings;
    config_ = parse(
        "[Window Titles]\nWindow00=Main Panel\nWindow01=Radio Stack\nWindow02=GPS\n"
        "[Window00]\nsize_mm=10,10\nvisible=0\n[Window01]\nsize_mm=10,10\nident=RADIO_STACK_PANEL\n"
        "[Window02]\nsize_mm=10,10\nident=225\n[Window03]\nsize_mm=10,10\nident=Window01\n"
        "[VCockpit01]\nsize_mm=10,10\n",
        warnings);
  }
  // Each call gets fresh Warnings and no readable backgrounds, which changes nothing since size_mm
  // sizes every window; names are joined by single spaces in choice order.
  std::string chosen(const std::string& name) const {
    Warnings warnings;
    std::string out;
    for (const panel_host::PanelWindow* window :
         panel_host::choose_windows(config_, name, backgrounds(), warnings).windows)
      out += (out.empty() ? "" : " ") + window->name;
    return out;
  }
  PanelConfig config_;
};

// A name may be a section name, a title or an ident, matched without regard to case; "" takes the
// first visible window, passing hidden Window00, and "all" takes every window, hidden ones too,
// windows before cockpits.
TEST_F(WindowChoice, BySectionTitleOrIdentWithoutRegardToCase) {
  EXPECT_EQ(chosen(""), "Window01");  // the first visible window
  EXPECT_EQ(chosen("all"), "Window00 Window01 Window02 Window03 VCockpit01");
  EXPECT_EQ(chosen("window00"), "Window00");
  EXPECT_EQ(chosen("radio stack"), "Window01");
  EXPECT_EQ(chosen("225"), "Window02");
  EXPECT_EQ(chosen("radio_stack_panel"), "Window01");
  EXPECT_EQ(chosen("Window01"), "Window01");  // a section name wins over another window's ident
  EXPECT_EQ(chosen("vcockpit01"), "VCockpit01");
}

// The error lists every window with its title in quotes, "(hidden)" and its ident where it has
// them; VCockpit01 has none of these and stands bare.
TEST_F(WindowChoice, UnknownNameListsTheWindows) {
  try {
    chosen("Overhead");
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()),
              "panel.cfg: no window named 'Overhead' (there are: Window00 \"Main Panel\" (hidden), "
              "Window01 \"Radio Stack\" (ident RADIO_STACK_PANEL), Window02 \"GPS\" (ident 225), "
              "Window03 (ident Window01), VCockpit01)");
  }
}

// window is the --window argument, "" for none; chosen is the expected section names joined by
// spaces; notes is every note, each ended by a newline.
struct Choice {
  const char* name;
  const char* text;
  const char* window;  // --window
  const char* chosen;  // section names
  const char* notes;   // one a line
  const char* warnings;
};

class WindowChoices : public testing::TestWithParam<Choice> {};

TEST_P(WindowChoices, FallBackAndPassOverWhatCannotBeDrawn) {
  Warnings reading;
  const PanelConfig config = parse(GetParam().text, reading);
  Warnings warnings;
  const panel_host::WindowChoice choice =
      panel_host::choose_windows(config, GetParam().window, backgrounds({{"here.bmp", {40, 30}}}), warnings);
  std::string chosen, notes;
  for (const panel_host::PanelWindow* window : choice.windows)
    chosen += (chosen.empty() ? "" : " ") + window->name;
  for (const std::string& note : choice.notes) notes += note + "\n";
  EXPECT_EQ(chosen, GetParam().chosen);
  EXPECT_EQ(notes, GetParam().notes);
  EXPECT_EQ(warning_lines(warnings), GetParam().warnings);
  EXPECT_EQ(choice.every, std::string(GetParam().window) == "all");
}

// Without --window the first visible 2D window that can be drawn is taken, then the first hidden
// one that can, then the first cockpit, each fallback with a note; a visible window passed over
// gets one warning at its header line. Where nothing can be drawn the first window is taken
// without note or warning. "all" skips what cannot be drawn, warning of a 2D window but not of a
// cockpit of size zero. A named window is taken even if undrawable; a name shared by several takes
// the first, with a note naming all.
INSTANTIATE_TEST_SUITE_P(
    Panels, WindowChoices,
    testing::Values(
        Choice{"first_visible_window", "[Window00]\nsize_mm=1,1\nvisible=0\n[Window01]\nsize_mm=1,1\n", "",
               "Window01", "", ""},
        // 7: pop-ups only, or virtual cockpits only.
        Choice{"hidden_windows_only",
               "[Window00]\nsize_mm=1,1\nvisible=0\n[Window01]\nvisible=0\nsize_mm=1,1\n"
               "[VCockpit01]\nsize_mm=1,1\n",
               "", "Window00",
               "panel.cfg: the default window is Window00 (hidden): there is no visible 2D window\n", ""},
        Choice{"virtual_cockpits_only", "[VCockpit02]\nsize_mm=0,0\n[VCockpit01]\nsize_mm=1,1\n", "",
               "VCockpit01", "panel.cfg: the default window is VCockpit01: there is no 2D window\n", ""},
        // 5: a window that cannot be drawn is passed over, with one warning.
        Choice{"first_visible_cannot_be_drawn", "[Window00]\nvisible=1\n[Window01]\nsize_mm=1,1\n", "",
               "Window01",
               "panel.cfg: the default window is Window01: the visible windows before it cannot be drawn\n",
               "panel.cfg:1: warning: [Window00] has neither size_mm= nor a background bitmap; it cannot be "
               "drawn\n"},
        Choice{
            "no_visible_window_can_be_drawn",
            "[Window00]\nfile=gone.bmp\n[Window01]\nvisible=0\nfile=here.bmp\n", "", "Window01",
            "panel.cfg: the default window is Window01 (hidden): no visible 2D window can be drawn\n",
            "panel.cfg:2: warning: [Window00] has no size_mm= and its background gone.bmp cannot be read; it "
            "cannot be drawn\n"},
        Choice{"no_2d_window_can_be_drawn", "[Window00]\n[VCockpit01]\nsize_mm=1,1\n", "", "VCockpit01",
               "panel.cfg: the default window is VCockpit01: no 2D window can be drawn\n",
               "panel.cfg:1: warning: [Window00] has neither size_mm= nor a background bitmap; it cannot be "
               "drawn\n"},
        // Nothing to draw: the first window is chosen all the same, for its gauges to run.
        Choice{"nothing_can_be_drawn", "[Window00]\nvisible=1\n[VCockpit01]\nsize_mm=0,0\n", "", "Window00",
               "", ""},
        Choice{
            "all_draws_hidden_windows_and_cockpits",
            "[Window00]\nsize_mm=1,1\nvisible=0\n[Window01]\nident=X\n[Window02]\nsize_mm=1,1\n[VCockpit01]\n"
            "size_mm=1,1\n[VCockpit02]\nsize_mm=0,0\n",
            "all", "Window00 Window02 VCockpit01", "",
            "panel.cfg:4: warning: [Window01] has neither size_mm= nor a background bitmap; it cannot be "
            "drawn\n"},
        Choice{"all_of_one_window", "[Window00]\nsize_mm=1,1\n", "all", "Window00", "", ""},
        // A window named is chosen whether or not it can be drawn: its gauges can run.
        Choice{"named_window_that_cannot_be_drawn", "[Window00]\nsize_mm=1,1\n[Window01]\n", "window01",
               "Window01", "", ""},
        // 11: choosing by a shared ident names every window that has it.
        Choice{
            "shared_ident",
            "[Window00]\nsize_mm=1,1\nident=MAIN\n[Window01]\nsize_mm=1,1\nident=main\n"
            "[Window02]\nsize_mm=1,1\nvisible=0\nident=Main\n",
            "Main", "Window00",
            "panel.cfg: --window Main names Window00 (ident MAIN), Window01 (ident main) and Window02 (ident "
            "Main) (hidden); Window00 is chosen\n",
            ""},
        Choice{"shared_title",
               "[Window Titles]\nWindow00=GPS\nWindow01=GPS\n[Window00]\nsize_mm=1,1\n[Window01]\n"
               "size_mm=1,1\n",
               "gps", "Window00",
               "panel.cfg: --window gps names Window00 \"GPS\" and Window01 \"GPS\"; Window00 is chosen\n",
               ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Unlike the default choice, "all" with nothing to draw is an error; the warning for Window00 is
// still recorded before it, while the cockpit of size zero draws no warning.
TEST(WindowChoiceAlone, AllWithNothingToDrawIsAnError) {
  Warnings reading;
  const PanelConfig config = parse("[Window00]\nvisible=0\n[VCockpit01]\nsize_mm=0,0\n", reading);
  Warnings warnings;
  try {
    panel_host::choose_windows(config, "all", backgrounds(), warnings);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), "panel.cfg: none of its windows can be drawn");
  }
  EXPECT_EQ(
      warning_lines(warnings),
      "panel.cfg:1: warning: [Window00] has neither size_mm= nor a background bitmap; it cannot be drawn\n");
}

// The listing is one JSON object a line: windows with their gauges, then the other sections.
// Gauges come by number; a module not found gets a problem and no gauge check, so gauge_found
// stays false. The problem field is left out when nothing is wrong, and box uses null for a field
// the line left out or left empty. The height comes from the bitmap: 200 * 100 / 400 = 50.
TEST(PanelListing, OneLinePerWindowWithWhatWasFound) {
  Warnings warnings;
  const PanelConfig config = parse(
      "[Window Titles]\nWindow00=Main\n[Window00]\nfile=Panel.BMP\nsize_mm=200\nposition=7\nident=MAIN\n"
      "gauge02=Corvel1!clock, 1, 2, 30, , NAV1\ngauge01=Missing!Gauge, 3, 4\ngauge03=Corvel1!Nothing, 5.5, "
      "6, 7, 8\n"
      "[VCockpit01]\nsize_mm=64,64\npixel_size=128,128\ntexture=$VC\n",
      warnings);
  panel_host::PanelLookup lookup;
  // Only Panel.BMP, spelled as in the file, has a bitmap, 400 x 100.
  lookup.background = backgrounds({{"Panel.BMP", {400, 100}}});
  // Only the exact spelling Corvel1 is found, so module names reach this lookup as the file writes
  // them.
  lookup.module = [](const std::string& module) -> std::optional<std::string> {
    if (module == "Corvel1") return "gauges/Corvel1.gau";
    return std::nullopt;
  };
  // Whatever this returns becomes the gauge's problem field; only the gauge named clock exists.
  lookup.gauge_problem = [](const std::string& path, const std::string& gauge) -> std::optional<std::string> {
    if (gauge == "clock") return std::nullopt;
    return path + ": no gauge named \"" + gauge + "\"";
  };
  std::ostringstream out;
  panel_host::write_panel_listing(config, lookup, out);
  EXPECT_EQ(
      out.str(),
      R"({"section": "Window00", "kind": "window", "line": 3, "title": "Main", "ident": "MAIN", "visible": true, )"
      R"("size": [200, 50], "pixel_size": null, "background": "Panel.BMP", "background_found": true, )"
      R"("keys": {"file": "Panel.BMP", "size_mm": "200", "position": "7", "ident": "MAIN"}, "gauges": [)"
      R"({"number": 1, "line": 9, "module": "Missing", "gauge": "Gauge", "box": [3, 4, null, null], )"
      R"("parameters": "", "module_found": false, "gauge_found": false, "problem": "module Missing not found"}, )"
      R"({"number": 2, "line": 8, "module": "Corvel1", "gauge": "clock", "box": [1, 2, 30, null], )"
      R"("parameters": "NAV1", "module_found": true, "gauge_found": true}, )"
      R"({"number": 3, "line": 10, "module": "Corvel1", "gauge": "Nothing", "box": [5.5, 6, 7, 8], )"
      R"("parameters": "", "module_found": true, "gauge_found": false, )"
      R"("problem": "gauges/Corvel1.gau: no gauge named \"Nothing\""}]})"
      "\n"
      R"({"section": "VCockpit01", "kind": "vcockpit", "line": 11, "title": "", "ident": "", "visible": true, )"
      R"("size": [64, 64], "pixel_size": [128, 128], "background": null, "background_found": false, )"
      R"("keys": {"size_mm": "64,64", "pixel_size": "128,128", "texture": "$VC"}, "gauges": []})"
      "\n"
      R"({"section": "Window Titles", "kind": "other", "line": 1, "keys": {"window00": "Main"}})"
      "\n");
}

// 1, 2, 5, 6 and the HTML gauges, as --list tells them: what is drawn at
// which size, and why a window cannot be.
TEST(PanelListing, SizesOfZeroWhatCannotBeDrawnAndHtmlGauges) {
  Warnings warnings;
  // Window00's height is three quarters of 320, that is 240, because gone.bmp cannot be read; the
  // HTML gauge joins the gauge list as kind html with its own problem; a window without any size
  // gets size null and its problem; the cockpit of size zero is listed with a problem though its
  // gauges run.
  const PanelConfig config = parse(
      "[Window00]\nsize_mm=320\nfile=gone.bmp\ngauge00=Logic!Bus, 0, 0, 0, 0\n"
      "htmlgauge00=GPS/gps.html, 10, 20, 200, 150\n[Window01]\nvisible=1\n[VCockpit01]\nsize_mm=0,0\n"
      "pixel_size=0,0\n[Color]\nDay=255,255,255\n",
      warnings);
  panel_host::PanelLookup lookup;
  lookup.background = backgrounds();
  // Every module is found at one path and every gauge in it, so only sizes and the HTML gauge give
  // problems.
  lookup.module = [](const std::string&) -> std::optional<std::string> { return "gauges/Logic.gau"; };
  lookup.gauge_problem = [](const std::string&, const std::string&) -> std::optional<std::string> {
    return std::nullopt;
  };
  std::ostringstream out;
  panel_host::write_panel_listing(config, lookup, out);
  EXPECT_EQ(
      out.str(),
      R"({"section": "Window00", "kind": "window", "line": 1, "title": "", "ident": "", "visible": true, )"
      R"("size": [320, 240], "pixel_size": null, "background": "gone.bmp", "background_found": false, )"
      R"("keys": {"size_mm": "320", "file": "gone.bmp"}, "gauges": [)"
      R"({"number": 0, "line": 4, "module": "Logic", "gauge": "Bus", "box": [0, 0, 0, 0], "parameters": "", )"
      R"("module_found": true, "gauge_found": true}, )"
      R"({"number": 0, "line": 5, "kind": "html", "file": "GPS/gps.html", "box": [10, 20, 200, 150], )"
      R"("parameters": "", "problem": "this host cannot run HTML gauges"}]})"
      "\n"
      R"({"section": "Window01", "kind": "window", "line": 6, "title": "", "ident": "", "visible": true, )"
      R"("size": null, "pixel_size": null, "background": null, "background_found": false, )"
      R"("keys": {"visible": "1"}, "gauges": [], )"
      R"("problem": "[Window01] has neither size_mm= nor a background bitmap"})"
      "\n"
      R"({"section": "VCockpit01", "kind": "vcockpit", "line": 8, "title": "", "ident": "", "visible": true, )"
      R"("size": [0, 0], "pixel_size": [0, 0], "background": null, "background_found": false, )"
      R"("keys": {"size_mm": "0,0", "pixel_size": "0,0"}, "gauges": [], )"
      R"("problem": "[VCockpit01] is of size zero; its gauges run but draw nothing"})"
      "\n"
      R"({"section": "Color", "kind": "other", "line": 11, "keys": {"day": "255,255,255"}})"
      "\n");
}

// The test panels in the styles simmers write.
TEST(TestPanels, MultiWindowPanelReadsQuietly) {
  Warnings warnings;
  const std::string path = PANELS_DIR "/multi_window.cfg";
  // The expected summary checks gauges by number, names kept in the file's letter case and spaces,
  // and keys carried over as written.
  const PanelConfig config = panel_host::read_panel_config(path, warnings);
  EXPECT_EQ(warning_lines(warnings), "");
  EXPECT_EQ(
      summary(config),
      "Window00 'Main Panel' ident=MAIN_PANEL visible=1 file=PANEL_BG.BMP@12 size=800 position=7 "
      "window_size_ratio=1.000 window_pos=0.0,0.6\n"
      "  0@20 Corvel1!Altimetro 20,20,170,-\n  1@21 Corvel1!Turn 210,20,170,-\n"
      "  3@23 CORVEL1!compassnop 400,15,180,-\n  10@24 Corvel1!Clock 600,20,170,-\n"
      "  11@25 Corvel1!WiskeyBmp 30,205,50,-\n  12@26 corvel1!HOBB 210,240,120,-\n"
      "  13@27 FuelFlow!Fuel Flow Indicator 400,215,170,70\n"
      "Window01 'Radio Stack' ident=RADIO_STACK_PANEL visible=1 file=radio_stack_1024.bmp@30 size=350,330 "
      "file_1024=radio_stack_1024.bmp position=2 zorder=3 nomenu=0\n"
      "  0@37 ID_Pelmar_Combo!ID_Pelmar_Combo 0,0,350,-\n  1@38 Corvel1!RadioCompass 10,235,90,-\n"
      "  2@39 Corvel1!ADF Display 110,240,230,80 [ADF1]\n"
      "Window02 'GPS' ident=225 visible=0 file=GPS_BEZEL.BMP@42 size=200 type=GPS sizeable=1\n"
      "  0@48 FakeGPS!GPS_500 10,10,180,130 [NAV, 2]\n"
      "Window03 'Standby Instruments' ident=STANDBY visible=1 size=320,310 colour=3419176 "
      "background_color=40,44,52 alpha=255\n"
      "  0@56 ID_Ombra_Group!ID_Ombra_Group 10,10,300,-\n  1@57 ID_Norva_AltimMtr!ID_Norva_AltimMtr "
      "75,118,170,-\n"
      "VCockpit01 vc '' ident= visible=1 size=512,512 pixels=256,256 colour=0 pixel_size=256,256 "
      "texture=$VC01_gauges background_color=0,0,0\n"
      "  0@64 Corvel1!Clock 0,0,256,-\n  1@65 Corvel1!Gmeter 256,0,256,-\n"
      "  2@66 Corvel1!Altimetro 0,256,256,-\n  3@67 Corvel1!Turn 256,256,256,-\n");
  EXPECT_EQ(
      sections_summary(config),
      "[Window Titles]@4 window00=Main Panel window01=Radio Stack window02=GPS "
      "window03=Standby Instruments\n"
      "[Views]@69 view_forward_windows=MAIN_PANEL,RADIO_STACK_PANEL\n"
      "[Default View]@72 x=0 y=0 size_x=8192 size_y=4096\n[Color]@78 day=255,255,255 night=223,131,115\n");
}

TEST(TestPanels, WindowsEditorPanelReadsCleanly) {
  Warnings warnings;
  const PanelConfig config = panel_host::read_panel_config(PANELS_DIR "/windows_editor.cfg", warnings);
  EXPECT_EQ(warning_lines(warnings), "");
  EXPECT_EQ(summary(config),
            "window00 'Cockpit' ident= visible=1 size=460,170 colour=2235934 background_color=30 , 30 , 34\n"
            "  0@11 Corvel1!Altimetro 10,10,150,- [FEET]\n  1@10 CORVEL1!CLOCK 160,10,150,-\n"
            "  5@9 corvel1!gmeter 310,10,150,-\n");
}

// 13: a file with every harmless section and key is read without a word.
TEST(TestPanels, HarmlessKeysPanelReadsQuietly) {
  // Since this reading is strict, any warning would end the test with a HostError; only the counts
  // of windows and other sections are then checked.
  const PanelConfig config = panel_host::read_panel_config(PANELS_DIR "/harmless_keys.cfg");  // strict
  EXPECT_EQ(config.windows.size(), 2u);
  EXPECT_EQ(config.sections.size(), 6u);
}

// 1, 2, 3, 4 in one file.
TEST(TestPanels, LogicGaugesPanelWarnsOnlyOfTheMissingPosition) {
  Warnings warnings;
  const std::string path = PANELS_DIR "/logic_gauges.cfg";
  // The path given is the name used in messages, so the expected warning starts with it; gauge03
  // is the only line of the file that warns.
  const PanelConfig config = panel_host::read_panel_config(path, warnings);
  EXPECT_EQ(warning_lines(warnings),
            path + ":14: warning: gauge03: no x and y; the gauge is placed at 0,0\n");
  EXPECT_EQ(summary(config),
            "Window00 'Main Panel' ident= visible=1 file=Panel_Bg.bmp@9 size=400,150\n"
            "  0@11 Corvel1!Clock 280,15,110,-\n  1@12 Tactical!SMS 0,0,0,0\n  2@13 Corvel1!Gmeter 0,0,0,0\n"
            "  3@14 FCS!FCS_Main 0,0,-,-\n"
            "VCockpit01 vc '' ident= visible=1 size=512 pixels=256,256 pixel_size=256 texture=$VC01\n"
            "  0@20 Corvel1!Turn 0,0,512,-\n"
            "VCockpit02 vc '' ident= visible=1 size=0,0 pixels=0,0 pixel_size=0,0 texture=NO_TEXTURE\n"
            "  0@26 Corvel1!Hobb 0,0,0,0\n  1@27 Sound!Engine 0,0,0,0\n");
}

// 11, 12 and the HTML gauge in one file; what cannot be drawn is the
// choice's to say (panel_host/render/tests/panel_files_test.cpp).
TEST(TestPanels, ManyHandsPanelWarnsOncePerProblem) {
  Warnings warnings;
  const std::string path = PANELS_DIR "/many_hands.cfg";
  panel_host::read_panel_config(path, warnings);
  EXPECT_EQ(
      warning_lines(warnings),
      path + ":10: warning: title 'Window17' names no [Window17] section; skipped\n" + path +
          ":32: warning: ident 'main_panel' of [Window02] is also that of [Window00] (line 17); choosing "
          "by it takes [Window00]\n" +
          path +
          ":23: warning: htmlgauge00: this host cannot run HTML gauges; they are listed and drawn as "
          "placeholders (1 in this file)\n");
}

}  // namespace
