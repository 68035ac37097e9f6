// panel-host render as users call it: the picture written and its path
// printed; bad input named, with exit status 2.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// status is -1 when the process did not exit normally, for example when a signal killed it.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// An unopenable file yields an empty string, since inserting a stream buffer with nothing to read
// leaves the stringstream empty.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string temporary(const std::string& name) {
  return testing::TempDir() + "render_command_" + std::to_string(::getpid()) + "_" + name;
}

// The arguments reach the shell as one string and are split on spaces as a user's typing would be;
// every call overwrites the same run.out and run.err, so an Outcome must be taken before the next
// call.
Outcome render(const std::string& arguments) {
  const std::string base = temporary("run");
  const std::string command =
      std::string(PANEL_HOST) + " render " + arguments + " > " + base + ".out 2> " + base + ".err";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, which WIFEXITED and WEXITSTATUS unpack into the exit code.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(base + ".out"), read_file(base + ".err")};
}

// The golden tests show the clock at 306 × 302 pixels at full size; --scale 0.5 halves that to 153
// × 151.
TEST(RenderCommand, WritesTheGaugeAtItsScaleAndPrintsThePath) {
  const std::string png = temporary("clock.png");
  const Outcome outcome =
      render(std::string(GAUGES_DIR) +
             "/Corvel1.gau Clock --set 3=10 --set 4=12 --night --fail 20 --scale 0.5 -o " + png);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, png + "\n");
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(picture), 153);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 151);
  cairo_surface_destroy(picture);
}

// The run subcommand plays a script of set and update lines; the checks match only the leading
// digits of offset and angle, so later digits may vary.
TEST(RunCommand, ReportsWhereTheHostPlacesElements) {
  const std::string base = temporary("run_state");
  std::ofstream(base + ".script") << "set 69 100\nset 70 546\nupdate\n";
  const std::string command = std::string(PANEL_HOST) + " run " + GAUGES_DIR + "/Corvel1.gau Turn " + base +
                              ".script > " + base + ".out";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = read_file(base + ".out");
  EXPECT_NE(out.find("\"offset\": [55.46"), std::string::npos) << out;
  EXPECT_NE(out.find("\"angle\": -79.88"), std::string::npos) << out;
}

// message need only appear somewhere in standard error, so short fragments such as "--scale"
// suffice.
struct BadCall {
  const char* name;
  const char* arguments;
  const char* message;
};

class BadRender : public testing::TestWithParam<BadCall> {};

TEST_P(BadRender, IsRefusedWithStatusTwo) {
  const std::string panel = temporary("bad.cfg");
  // The gauge line is the file's third line and its y field is "zero", which produces the
  // "bad.cfg:3:" message in the strict case.
  std::ofstream(panel) << "[Window00]\nsize_mm=100,100\ngauge00=Corvel1!Clock, 0, zero\n";
  // PANEL and GAUGES in the arguments are placeholders; each occurrence is replaced in turn, PANEL
  // first, until none remains.
  std::string arguments = GetParam().arguments;
  for (const auto& [word, value] :
       {std::pair<std::string, std::string>{"PANEL", panel}, {"GAUGES", GAUGES_DIR}})
    for (std::size_t at; (at = arguments.find(word)) != std::string::npos;)
      arguments.replace(at, word.size(), value);
  const Outcome outcome = render(arguments + " -o " + temporary("bad.png"));
  // Status 2 marks refused input; the golden tests use 1 for a picture that does not match.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
}

// Messages ending in ": " pin the option and its value but leave the explanation that follows
// free.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadRender,
    // A bad panel line spoils only its gauge; --strict refuses it.
    testing::Values(
        BadCall{"bad_panel_line_strict", "PANEL --strict",
                "bad.cfg:3: gauge00: y 'zero' is not a number; the gauge is placed at y 0 (warnings "
                "are errors when strict)"},
        BadCall{"bad_set", "GAUGES/Corvel1.gau Clock --set 3=ten", "--set 3=ten: "},
        BadCall{"bad_fail", "GAUGES/Corvel1.gau Clock --fail -1", "--fail -1: "},
        BadCall{"bad_scale", "GAUGES/Corvel1.gau Clock --scale 0", "--scale"},
        BadCall{"gauge_missing", "GAUGES/Corvel1.gau", "name the gauge (MODULE GAUGE)"},
        BadCall{"unknown_gauge", "GAUGES/Corvel1.gau Dial", "Dial"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

std::string clock_source() {
  return std::string(GAUGES_DIR) + "/Corvel1.gau Clock";
}

// A golden made by render itself, then compared again.
class GoldenCompare : public testing::Test {
 protected:
  // SetUp renders a new golden before every test, so a golden rewritten by --update in one test
  // does not carry over; ASSERT here stops the test if rendering fails.
  void SetUp() override {
    ASSERT_EQ(render(clock_source() + " --set 3=10 --set 4=12 -o " + golden).status, 0);
  }
  const std::string golden = temporary("golden_clock.png");
  const std::string output = temporary("compared.png");
  // The tests expect the diff picture to be named after the output: compared.png gives
  // compared.diff.png.
  const std::string diff = temporary("compared.diff.png");
};

TEST_F(GoldenCompare, SamePictureMatches) {
  // A stale diff from an earlier test is removed first, so its absence afterwards shows this run
  // wrote none.
  std::remove(diff.c_str());
  const Outcome outcome =
      render(clock_source() + " --set 3=10 --set 4=12 -o " + output + " --expect " + golden);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  EXPECT_FALSE(std::ifstream(diff).good());
}

TEST_F(GoldenCompare, DifferencesWithinTheToleranceMatch) {
  // Night darkens every channel by far more than 1, by less than 255.
  EXPECT_EQ(render(clock_source() + " --set 3=10 --set 4=12 --night -o " + output + " --expect " + golden +
                   " --tolerance 255")
                .status,
            0);
  // The same night picture that passes at tolerance 255 fails at tolerance 1, with the mismatch
  // status 1 rather than the refusal status 2.
  const Outcome strict = render(clock_source() + " --set 3=10 --set 4=12 --night -o " + output +
                                " --expect " + golden + " --tolerance 1");
  EXPECT_EQ(strict.status, 1);
}

TEST_F(GoldenCompare, DifferentPictureFailsAndShowsWhere) {
  std::remove(diff.c_str());
  const Outcome outcome =
      render(clock_source() + " --set 3=4 --set 4=40 -o " + output + " --expect " + golden);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("pixels differ, by up to"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(diff), std::string::npos) << outcome.err;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(diff.c_str());
  EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  // 306 is the golden's full-size width, so the diff picture is drawn at the compared pictures'
  // size.
  EXPECT_EQ(cairo_image_surface_get_width(picture), 306);
  cairo_surface_destroy(picture);
}

TEST_F(GoldenCompare, GoldenOfAnotherSizeIsAMismatch) {
  // The golden was rendered at scale 1, so half scale differs in size before any pixel is
  // compared.
  const Outcome outcome = render(clock_source() + " --scale 0.5 -o " + output + " --expect " + golden);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("the golden picture is 306 x 302 pixels, the rendered one 153 x 151"),
            std::string::npos)
      << outcome.err;
}

// --update makes the golden match: a different one is rewritten and said so;
// then the same picture compares clean.
TEST_F(GoldenCompare, UpdateRewritesADifferentGolden) {
  // Different values for variables 3 and 4 than SetUp's golden, so the first comparison sees a
  // real difference.
  const std::string changed = clock_source() + " --set 3=4 --set 4=40 -o " + output + " --expect " + golden;
  const Outcome updated = render(changed + " --update");
  EXPECT_EQ(updated.status, 0) << updated.err;
  // rfind with position 0 succeeds only at the start, so this checks that standard error begins
  // with the "updated" line.
  EXPECT_EQ(updated.err.rfind("panel-host: " + golden + ": updated: ", 0), 0u) << updated.err;
  EXPECT_NE(updated.err.find("pixels differ"), std::string::npos) << updated.err;
  EXPECT_EQ(read_file(golden), read_file(output));
  // Run again without --update: the rewritten golden now matches, with nothing on standard error.
  const Outcome again = render(changed);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

// A missing golden fails and leaves the rendered picture beside it; --update
// makes it (and clears that picture away).
TEST(GoldenUpdate, MissingGoldenIsWrittenBesideItOrMade) {
  const std::string golden = temporary("made_clock.png");
  // The picture left beside a missing golden takes the golden's stem plus ".new.png".
  const std::string beside = temporary("made_clock.new.png");
  const std::string output = temporary("made_output.png");
  // Leftovers are removed so that the first render meets a golden that really is missing.
  std::remove(golden.c_str());
  std::remove(beside.c_str());
  const std::string arguments = clock_source() + " --set 3=10 -o " + output + " --expect " + golden;
  const Outcome missing = render(arguments);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "panel-host: " + golden + ": no such golden picture; the rendered one is " + beside +
                             " (look at it, then rename it, or run again with --update)\n");
  EXPECT_EQ(read_file(beside), read_file(output));
  EXPECT_FALSE(std::ifstream(golden).good());
  const Outcome made = render(arguments + " --update");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "panel-host: " + golden + ": written (there was no golden picture)\n");
  EXPECT_EQ(read_file(golden), read_file(output));
  EXPECT_FALSE(std::ifstream(beside).good());
  // --update without --expect is refused, since it has no golden to write.
  EXPECT_EQ(render(clock_source() + " --update -o " + output).err,
            "panel-host: --update writes the golden picture of --expect GOLDEN.png; give --expect\n");
}

// "-o -" sends the PNG to standard output; a PNG's 8-byte signature spells "PNG" at bytes 1 to 3,
// after a non-text first byte.
TEST(RenderCommand, WritesPngToStandardOutput) {
  const Outcome outcome = render(clock_source() + " -o -");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_GT(outcome.out.size(), 8u);
  EXPECT_EQ(outcome.out.substr(1, 3), "PNG");
}

// Each --set and --fail takes exactly one value, so "Clock" after them is still read as the gauge
// name.
TEST(RenderCommand, RepeatedValuesDoNotSwallowTheGaugeName) {
  const std::string png = temporary("swallow.png");
  const Outcome outcome =
      render(std::string(GAUGES_DIR) + "/Corvel1.gau --set 3=10 --fail 20 --set 4=12 Clock -o " + png);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

struct OutputCase {
  const char* name;
  std::string arguments;
  std::string message;
};

class RenderOutput : public testing::TestWithParam<OutputCase> {};

// The whole of standard error, final newline included, must equal the message.
TEST_P(RenderOutput, IsRefusedOrWarned) {
  const Outcome outcome = render(clock_source() + " " + GetParam().arguments);
  EXPECT_EQ(outcome.err, GetParam().message);
}

// --fail 99 is only a warning, and the scale is echoed as typed ("20.50"), not reformatted; the
// allowed range is above 0 up to 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderOutput,
    testing::ValuesIn<OutputCase>({
        {"missing_folder", "-o /nonexistent/folder/x.png",
         "panel-host: /nonexistent/folder/x.png: cannot be written: folder /nonexistent/folder does not "
         "exist\n"},
        {"not_png", "-o picture.jpg",
         "panel-host: -o picture.jpg: the output must be a .png file (or - for standard output)\n"},
        {"unknown_failure_key", "--fail 99 -o -",
         "panel-host: --fail 99: warning: no element of this gauge lists that failure key\n"},
        {"scale_as_written", "--scale 20.50 -o -",
         "panel-host: --scale 20.50: expected a scale above 0 and up to 16\n"},
    }),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// --animate: one frame every 1/fps seconds of the script's clock, checked
// with webpmux as a user would.
TEST(RenderAnimation, WritesOneFramePerStepOfTheScriptClock) {
  const std::string script = temporary("climb.script");
  // The waits move the script clock 1.0 s in all; at 10 fps frames fall at 0, 0.1, ... 1.0 s,
  // which gives 11 frames of 100 ms, 1100 ms in total.
  std::ofstream(script) << "set 74 1000\nwait 0.5\nset 74 2000\nwait 0.5\n";
  const std::string webp = temporary("climb.webp");
  const Outcome outcome = render(std::string(GAUGES_DIR) + "/Corvel1.gau Altimetro --scale 0.25 --script " +
                                 script + " --animate " + webp + " --fps 10");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, webp + "\n");
  EXPECT_NE(outcome.err.find("11 frames"), std::string::npos) << outcome.err;
  const std::string info = temporary("climb.info");
  // webpmux must be found on the PATH for this check to run.
  ASSERT_EQ(std::system(("webpmux -info " + webp + " > " + info).c_str()), 0);
  const std::string text = read_file(info);
  EXPECT_NE(text.find("Canvas size: 76 x 77"), std::string::npos) << text;
  EXPECT_NE(text.find("Features present: animation"), std::string::npos) << text;
  // Identical frames merge into longer ones: the durations add up to 1.1 s.
  int total = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    int number = 0, width = 0, height = 0, x = 0, y = 0, duration = 0;
    char alpha[8];
    // Only frame rows of the -info table yield all seven fields (number, width, height, alpha, x,
    // y, duration); header lines fall short and are skipped, and %7s fits the 8-byte alpha buffer.
    if (std::sscanf(line.c_str(), " %d: %d %d %7s %d %d %d", &number, &width, &height, alpha, &x, &y,
                    &duration) == 7)
      total += duration;
  }
  EXPECT_EQ(total, 1100);
}

// No output option, --animate without a script, and a non-.webp animation name are each refused.
TEST(RenderAnimation, RefusesWhatCannotBeAnimated) {
  const std::string source = std::string(GAUGES_DIR) + "/Corvel1.gau Altimetro";
  EXPECT_EQ(render(source).err, "panel-host: render: give -o FILE.png, --animate FILE.webp or both\n");
  EXPECT_EQ(render(source + " --animate x.webp").err,
            "panel-host: --animate needs a --script whose wait lines move the clock\n");
  EXPECT_EQ(render(source + " --animate x.gif").err,
            "panel-host: --animate x.gif: the animation must be a .webp file\n");
}

}  // namespace
