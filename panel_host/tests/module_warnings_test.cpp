// A module that lacks its bitmaps, whose gauges name one it does not carry,
// or whose mouse regions reach outside their gauge or their parent:
// `inspect`, `run` and `render` (of the gauge or of a panel, every window)
// say so on standard error, once, and still do their work; `render` draws
// what the module carries. `inspect` lists the bitmaps the module carries.
// With --strict, each of them stops at the first warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command.h"

namespace {

using gauges_tests::lines_of;
using gauges_tests::run_command;
using gauges_tests::shell_quote;

struct WarningCase {
  const char* name;
  std::string module;
  std::string carried;  // the "bitmaps" member of inspect's output
  std::vector<std::string> warnings;
  bool drawn_alone = true;  // false: no root bitmap, so `render MODULE GAUGE` has nothing to size
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

std::string warning(const std::string& module, const std::string& text) {
  return "panel-host: " + module + ": warning: " + text;
}

// Standard error of panel-host with `arguments`, the script fed on standard input.
std::vector<std::string> errors_of(const std::string& arguments, const std::string& script, int& status) {
  const auto result = run_command("printf " + shell_quote(script) + " | " + PANEL_HOST + " " + arguments +
                                  " 2>&1 >/dev/null");
  status = result.status;
  return lines_of(result.output);
}

class ModuleWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ModuleWarnings, InspectWarnsOnceAndListsTheCarriedBitmaps) {
  int status = -1;
  EXPECT_EQ(errors_of("inspect " + shell_quote(GetParam().module), "", status), GetParam().warnings);
  EXPECT_EQ(status, 0);
  const auto report =
      run_command(std::string(PANEL_HOST) + " inspect " + shell_quote(GetParam().module) + " 2>/dev/null");
  EXPECT_NE(report.output.find("\"bitmaps\": " + GetParam().carried), std::string::npos) << report.output;
}

TEST_P(ModuleWarnings, RunWarnsOnceThoughTheModuleIsLoadedAgain) {
  int status = -1;
  EXPECT_EQ(
      errors_of("run " + shell_quote(GetParam().module) + " Probe -", "update\nreload\nupdate\n", status),
      GetParam().warnings);
  EXPECT_EQ(status, 0);
}

// A panel of two windows, each with the module's gauge (found through
// --gauges), in a fresh folder.
std::string panel_of(const std::string& module) {
  const std::filesystem::path path = std::filesystem::path(module);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("module_warnings_" + path.stem().string());
  std::filesystem::create_directories(folder);
  const std::string gauge = path.stem().string() + "!Probe";
  std::ofstream(folder / "panel.cfg") << "[Window00]\nsize_mm=420,220\ngauge00=" << gauge << ", 0, 0\n"
                                      << "[Window01]\nsize_mm=200,200\ngauge00=" << gauge << ", 0, 0\n";
  return shell_quote((folder / "panel.cfg").string()) + " --gauges " +
         shell_quote(path.parent_path().string());
}

TEST_P(ModuleWarnings, RenderWarnsOnceAndDrawsWhatTheModuleCarries) {
  int status = -1;
  const std::string picture = (std::filesystem::temp_directory_path() / "module_warnings.png").string();
  std::vector<std::string> said =
      errors_of("render " + shell_quote(GetParam().module) + " Probe -o " + picture, "", status);
  if (GetParam().drawn_alone) {
    EXPECT_EQ(said, GetParam().warnings);
    EXPECT_EQ(status, 0);
  } else {
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(),
              "panel-host: " + GetParam().module + ": gauge \"Probe\": root bitmap 1 is missing");
    said.pop_back();
    EXPECT_EQ(said, GetParam().warnings);
    EXPECT_EQ(status, 2);
  }
  // In a panel a gauge without its root bitmap is a placeholder; every window
  // is drawn, the module's warnings said once.
  EXPECT_EQ(errors_of("render " + panel_of(GetParam().module) + " --window all -o " + picture, "", status),
            GetParam().warnings);
  EXPECT_EQ(status, 0);
}

TEST_P(ModuleWarnings, StrictMakesTheFirstWarningAnError) {
  const std::string module = shell_quote(GetParam().module);
  const std::string picture =
      (std::filesystem::temp_directory_path() / "module_warnings_strict.png").string();
  for (const std::string& command :
       {"inspect --strict " + module, "run --strict " + module + " Probe -",
        "render --strict " + module + " Probe -o " + picture,
        "render --strict " + panel_of(GetParam().module) + " --window all -o " + picture}) {
    int status = -1;
    const std::vector<std::string> said = errors_of(command, "update\n", status);
    if (GetParam().warnings.empty()) {
      EXPECT_EQ(status, 0) << command;
      continue;
    }
    EXPECT_EQ(status, 2) << command;
    ASSERT_EQ(said.size(), 1u) << command;
    // The first warning, as an error.
    std::string error = GetParam().warnings.front();
    error.erase(error.find(": warning"), 9);
    EXPECT_EQ(said.front(), error) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleWarnings,
    testing::ValuesIn<WarningCase>({
        {"Complete", PROBE_MODULE, "[1, 2, 3, 10, 11]", {}},
        {"WithoutBitmapDirectory",
         PROBE_NO_BITMAPS,
         "[]",
         {warning(PROBE_NO_BITMAPS,
                  "carries no bitmaps, so nothing is drawn and clicks find no gauge (a Linux module exports "
                  "them as "
                  "GaugeBitmapDirectory; gauge_kit_add_module builds it so)")},
         false},
        {"MissingIconPicture",
         PROBE_MISSING_ICON,
         "[1, 2, 3, 10]",
         {warning(
             PROBE_MISSING_ICON,
             "gauge \"Probe\" element 4 (icon) names picture bitmap 11, which the module does not carry")}},
        {"MissingSliderBitmap",
         PROBE_MISSING_SLIDER,
         "[1, 2, 10, 11]",
         {warning(PROBE_MISSING_SLIDER,
                  "gauge \"Probe\" element 3 (slider) names bitmap 3, which the module does not carry")}},
        {"MouseRegionsReachingOut",
         PROBE_MOUSE_OUTSIDE,
         "[1, 2, 3, 10, 11]",
         {warning(PROBE_MOUSE_OUTSIDE,
                  "gauge \"Probe\" mouse record 3 (parent region at 165, 138, 40 x 30) reaches outside the "
                  "gauge's 200 x 200 pixels; the part outside takes no clicks"),
          warning(PROBE_MOUSE_OUTSIDE,
                  "gauge \"Probe\" mouse record 5 (child region at 185, 163, 10 x 10) reaches outside its "
                  "parent, record 3 at 165, 138, 40 x 30; the part outside takes no clicks")}},
    }),
    [](const auto& parameter) { return std::string(parameter.param.name); });

}  // namespace
