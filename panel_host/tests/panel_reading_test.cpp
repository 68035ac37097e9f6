// Reading panel.cfg as simmers write it: what the reader accepts, what it
// skips with a warning, what stops it; finding files and gauges without
// regard to letter case; choosing windows; the --list report.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common/host_error.h"
#include "panel_file/file_lookup.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_choice.h"
#include "report/panel_listing.h"
#include "runtime/host.h"

namespace {

using panel_host::HostError;
using panel_host::PanelConfig;
using panel_host::Warnings;

PanelConfig parse(const std::string& text, Warnings& warnings) {
  std::istringstream in(text);
  return panel_host::parse_panel_config(in, "panel.cfg", warnings);
}

std::string number_text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// One line per window, then one per gauge, with what the reader made of them.
std::string summary(const PanelConfig& config) {
  std::string out;
  for (const panel_host::PanelWindow& window : config.windows) {
    out += window.name + (window.kind == panel_host::PanelKind::VirtualCockpit ? " vc" : "") + " '" +
           window.title + "' ident=" + window.ident + " visible=" + (window.visible ? "1" : "0");
    if (!window.file.empty()) out += " file=" + window.file + "@" + std::to_string(window.file_line);
    if (window.width_mm) out += " size=" + number_text(*window.width_mm);
    if (window.height_mm) out += "," + number_text(*window.height_mm);
    if (window.pixel_width)
      out += " pixels=" + std::to_string(*window.pixel_width) + "," + std::to_string(*window.pixel_height);
    if (window.background_colour) out += " colour=" + std::to_string(*window.background_colour);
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
  }
  return out;
}

std::string warning_lines(const Warnings& warnings) {
  std::string out;
  for (const panel_host::Warning& warning : warnings.list()) out += panel_host::warning_text(warning) + "\n";
  return out;
}

struct Accepted {
  const char* name;
  std::string text;
  const char* summary;
};

class PanelAccepts : public testing::TestWithParam<Accepted> {};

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
            "  0@5 A!B 1,1,-,-\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct Skipped {
  const char* name;
  const char* text;
  const char* warnings;
  const char* summary;
};

class PanelSkips : public testing::TestWithParam<Skipped> {};

TEST_P(PanelSkips, WithOneWarningPerProblem) {
  Warnings warnings;
  const PanelConfig config = parse(GetParam().text, warnings);
  EXPECT_EQ(warning_lines(warnings), GetParam().warnings);
  EXPECT_EQ(summary(config), GetParam().summary);
}

TEST_P(PanelSkips, StrictStopsAtTheFirstWarning) {
  Warnings strict(true);
  try {
    parse(GetParam().text, strict);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    const std::string first = GetParam().warnings;
    const std::string expected =
        first.substr(0, first.find('\n')).replace(first.find(": warning: "), 11, ": ");
    EXPECT_EQ(std::string(error.what()), expected + " (warnings are errors when strict)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PanelSkips,
    testing::Values(
        Skipped{"other_sections_once",
                "[Views]\nview_forward_windows=WINDOW00\n[Window00]\nsize_mm=5,5\n[Color]\nday=1\n",
                "panel.cfg:1: warning: section [Views] is not used by the host; skipped\n"
                "panel.cfg:5: warning: section [Color] is not used by the host; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"unknown_key", "[Window00]\nsize_mm=5,5\nzoom=2\n",
                "panel.cfg:3: warning: unknown key 'zoom' in [Window00]; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"texture_outside_a_virtual_cockpit", "[Window00]\nsize_mm=5,5\ntexture=$x\n",
                "panel.cfg:3: warning: unknown key 'texture' in [Window00]; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"key_given_twice_first_kept",
                "[Window00]\nsize_mm=5,5\nSIZE_MM=6,6\ngauge01=A!B,1,1\ngauge01=A!C,2,2\n",
                "panel.cfg:3: warning: 'size_mm' is given again in [Window00] (first on line 2); the first "
                "is kept\n"
                "panel.cfg:5: warning: 'gauge01' is given again in [Window00] (first on line 4); the first "
                "is kept\n",
                "Window00 '' ident= visible=1 size=5,5\n  1@4 A!B 1,1,-,-\n"},
        Skipped{"section_given_twice", "[Window00]\nsize_mm=5,5\n[WINDOW00]\nsize_mm=6,6\n",
                "panel.cfg:3: warning: section [WINDOW00] is given again (first on line 1); its lines are "
                "skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"key_before_any_section", "file=x.bmp\n[Window00]\nsize_mm=5,5\n",
                "panel.cfg:1: warning: 'file' stands before any section; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"line_without_equals_once",
                "[Window00]\nsize_mm=5,5\ngauge00 Corvel1!Clock\ngauge00 Corvel1!Clock\n",
                "panel.cfg:3: warning: expected KEY=VALUE, found 'gauge00 Corvel1!Clock'; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"title_without_a_window", "[Window Titles]\nWindow01=Radio\nGPS=x\n[Window00]\nsize_mm=5,5\n",
                "panel.cfg:3: warning: 'gps' in [Window Titles] is not a WindowNN title; skipped\n"
                "panel.cfg:2: warning: title 'window01' names no [window01] section; skipped\n",
                "Window00 '' ident= visible=1 size=5,5\n"},
        Skipped{"window_that_cannot_be_drawn", "[Window00]\nvisible=0\n",
                "panel.cfg:1: warning: [Window00] has neither size_mm= nor a background bitmap; it cannot be "
                "drawn\n",
                "Window00 '' ident= visible=0\n"},
        Skipped{"text_after_a_header", "[Window00] x\nsize_mm=5,5\n",
                "panel.cfg:1: warning: text after the section header is ignored: 'x'\n",
                "Window00 '' ident= visible=1 size=5,5\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct Malformed {
  const char* name;
  const char* text;
  const char* message;
};

class PanelRefuses : public testing::TestWithParam<Malformed> {};

TEST_P(PanelRefuses, NamingTheLineAndWhatIsWrong) {
  Warnings warnings;
  try {
    parse(GetParam().text, warnings);
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PanelRefuses,
    testing::Values(Malformed{"size_not_a_number", "[Window00]\nsize_mm=abc\n",
                              "panel.cfg:2: width 'abc' is not a number"},
                    Malformed{"size_three_numbers", "[Window00]\nsize_mm=1,2,3\n",
                              "panel.cfg:2: expected size_mm=width[,height]"},
                    Malformed{"gauge_x_not_a_number",
                              "[Window00]\nsize_mm=10,10\n; c\ngauge01=Corvel1!Clock, x, 10\n",
                              "panel.cfg:4: x 'x' is not a number"},
                    Malformed{"gauge_without_bang",
                              "[Window00]\nsize_mm=10,10\ngauge00=Corvel1 Clock, 1, 2\n",
                              "panel.cfg:3: expected Module!Gauge, found 'Corvel1 Clock'"},
                    Malformed{"gauge_without_module", "[Window00]\ngauge00=!Clock, 1, 2\n",
                              "panel.cfg:2: the module name before '!' is empty"},
                    Malformed{"gauge_too_few_fields", "[Window00]\ngauge00=Corvel1!Clock, 1 ; y is missing\n",
                              "panel.cfg:2: expected Module!Gauge, x, y[, w[, h[, parameters]]]"},
                    Malformed{"gauge_zero_width", "[Window00]\ngauge00=Corvel1!Clock, 1, 2, 0\n",
                              "panel.cfg:2: width 0 lies outside 0.001 ... 100000"},
                    Malformed{"gauge_y_infinite", "[Window00]\ngauge00=Corvel1!Clock, 1, inf\n",
                              "panel.cfg:2: y 'inf' is not a number"},
                    Malformed{"visible_word", "[Window00]\nsize_mm=5,5\nvisible=yes\n",
                              "panel.cfg:3: expected visible=0 or visible=1"},
                    Malformed{"colour_two_channels", "[Window00]\nbackground_color=1,2\n",
                              "panel.cfg:2: expected background_color=red,green,blue"},
                    Malformed{"colour_out_of_range", "[Window00]\nbackground_color=1,2,256\n",
                              "panel.cfg:2: colour 256 lies outside 0 ... 255"},
                    Malformed{"pixel_size_fraction", "[VCockpit01]\npixel_size=10.5,3\n",
                              "panel.cfg:2: width 10.5 is not a whole number"},
                    Malformed{"open_section_header", "[Window00\nsize_mm=5,5\n",
                              "panel.cfg:1: a section header ends with ']'"},
                    Malformed{"no_window_at_all", "[Views]\n; nothing else\n",
                              "panel.cfg: no [WindowNN] or [VCockpitNN] section"}),
    [](const auto& test) { return std::string(test.param.name); });

// A folder tree in memory for the case-blind lookup.
panel_host::DirectoryListing fake_folders(std::map<std::string, std::vector<std::string>> folders) {
  return [folders = std::move(folders)](const std::string& folder) {
    const auto found = folders.find(folder);
    return found == folders.end() ? std::vector<std::string>() : found->second;
  };
}

struct Lookup {
  const char* name;
  const char* folder;
  const char* relative;
  const char* found;  // "" for none
};

class FileLookup : public testing::TestWithParam<Lookup> {};

TEST_P(FileLookup, IgnoresLetterCaseButPrefersAnExactMatch) {
  const auto listing = fake_folders({{"panel", {"panel_bg.bmp", "Panel_BG.BMP", "README.TXT", "Sub"}},
                                     {"panel/Sub", {"Inner.bmp"}},
                                     {".", {"panel", "Top.bmp"}}});
  const std::optional<std::string> found =
      panel_host::find_file(GetParam().folder, GetParam().relative, listing);
  EXPECT_EQ(found.value_or(""), GetParam().found);
}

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
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(CORVEL1_MODULE);
  ASSERT_NE(module.find_gauge("hobb"), nullptr);
  EXPECT_STREQ(module.find_gauge("hobb")->name, "Hobb");
  EXPECT_STREQ(module.find_gauge("GMETER")->name, "Gmeter");
  EXPECT_EQ(module.find_gauge("Hob"), nullptr);
  EXPECT_THROW(module.gauge("NoSuchGauge"), HostError);
}

class WindowChoice : public testing::Test {
 protected:
  WindowChoice() {
    Warnings warnings;
    config_ = parse(
        "[Window Titles]\nWindow00=Main Panel\nWindow01=Radio Stack\nWindow02=GPS\n"
        "[Window00]\nsize_mm=10,10\nvisible=0\n[Window01]\nsize_mm=10,10\nident=RADIO_STACK_PANEL\n"
        "[Window02]\nsize_mm=10,10\nident=225\n[Window03]\nsize_mm=10,10\nident=Window01\n"
        "[VCockpit01]\nsize_mm=10,10\n",
        warnings);
  }
  std::string chosen(const std::string& name) const {
    std::string out;
    for (const panel_host::PanelWindow* window : panel_host::choose_windows(config_, name))
      out += (out.empty() ? "" : " ") + window->name;
    return out;
  }
  PanelConfig config_;
};

TEST_F(WindowChoice, BySectionTitleOrIdentWithoutRegardToCase) {
  EXPECT_EQ(chosen(""), "Window01");  // the first visible window
  EXPECT_EQ(chosen("all"), "Window01 Window02 Window03");
  EXPECT_EQ(chosen("window00"), "Window00");
  EXPECT_EQ(chosen("radio stack"), "Window01");
  EXPECT_EQ(chosen("225"), "Window02");
  EXPECT_EQ(chosen("radio_stack_panel"), "Window01");
  EXPECT_EQ(chosen("Window01"), "Window01");  // a section name wins over another window's ident
  EXPECT_EQ(chosen("vcockpit01"), "VCockpit01");
}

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

TEST(WindowChoiceAlone, NoVisibleWindowIsAnError) {
  Warnings warnings;
  const PanelConfig config =
      parse("[Window00]\nsize_mm=1,1\nvisible=0\n[VCockpit01]\nsize_mm=1,1\n", warnings);
  EXPECT_THROW(panel_host::choose_windows(config, ""), HostError);
  EXPECT_THROW(panel_host::choose_windows(config, "all"), HostError);
}

TEST(PanelListing, OneLinePerWindowWithWhatWasFound) {
  Warnings warnings;
  const PanelConfig config = parse(
      "[Window Titles]\nWindow00=Main\n[Window00]\nfile=Panel.BMP\nsize_mm=200\nposition=7\nident=MAIN\n"
      "gauge02=Corvel1!clock, 1, 2, 30, , NAV1\ngauge01=Missing!Gauge, 3, 4\ngauge03=Corvel1!Nothing, 5.5, "
      "6, 7, 8\n"
      "[VCockpit01]\nsize_mm=64,64\npixel_size=128,128\ntexture=$VC\n",
      warnings);
  panel_host::PanelLookup lookup;
  lookup.background = [](const std::string& file) -> std::optional<panel_host::PanelLookup::Bitmap> {
    if (file == "Panel.BMP") return panel_host::PanelLookup::Bitmap{400, 100};
    return std::nullopt;
  };
  lookup.module = [](const std::string& module) -> std::optional<std::string> {
    if (module == "Corvel1") return "gauges/Corvel1.gau";
    return std::nullopt;
  };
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
      "\n");
}

// The test panels in the styles simmers write.
TEST(TestPanels, MultiWindowPanelWarnsOncePerSkippedSection) {
  Warnings warnings;
  const std::string path = PANELS_DIR "/multi_window.cfg";
  const PanelConfig config = panel_host::read_panel_config(path, warnings);
  EXPECT_EQ(warning_lines(warnings),
            path + ":69: warning: section [Views] is not used by the host; skipped\n" + path +
                ":72: warning: section [Default View] is not used by the host; skipped\n" + path +
                ":78: warning: section [Color] is not used by the host; skipped\n");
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

}  // namespace
