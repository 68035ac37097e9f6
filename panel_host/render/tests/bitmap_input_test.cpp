// Bitmaps as users meet them through panel-host render: module bitmaps and
// panel backgrounds stored top-down are drawn right way up; short, huge and
// non-file ones are refused with the bitmap or file named; a whole render
// keeps to one pixel budget.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_error.h"
#include "render/panel_view.h"
#include "test_gauges.h"

namespace {

struct Outcome {
  int status;
  std::string err;
};

// Builds a path in the test temp folder from the process id and `name`, so that two runs of this
// binary at once never share files. For example, pid 4242 and "render.err" give TempDir +
// "bitmap_input_4242_render.err".
std::string temporary(const std::string& name) {
  return testing::TempDir() + "bitmap_input_" + std::to_string(::getpid()) + "_" + name;
}

// Runs `PANEL_HOST render ARGUMENTS` through the shell, throws away standard output and sends
// standard error to a file, which is then read back. Every call writes the same error file, so
// each Outcome has to be taken before the next call.
Outcome render(const std::string& arguments) {
  const std::string err = temporary("render.err");
  const std::string command = std::string(PANEL_HOST) + " render " + arguments + " > /dev/null 2> " + err;
  // std::system returns a wait status; WIFEXITED and WEXITSTATUS turn it into the exit code, and
  // -1 stands for a process that did not exit normally.
  const int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// The pixels of a PNG, one 0xAARRGGBB word each, row by row.
std::vector<std::uint32_t> png_pixels(const std::string& path, int& width, int& height) {
  // cairo loads the PNG as an image surface with one 32-bit word per pixel. Rows are found through
  // the stride, which can be larger than width * 4.
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  width = cairo_image_surface_get_width(picture);
  height = cairo_image_surface_get_height(picture);
  std::vector<std::uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(picture);
  for (int y = 0; y < height; ++y) {
    // Only the first `width` words of each row are copied, so any padding at the end of a row is
    // left out of the flat vector.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(picture));
    pixels.insert(pixels.end(), row, row + width);
  }
  cairo_surface_destroy(picture);
  return pixels;
}

// Writes `value` little-endian into the four bytes at `at`, which must already exist. For example,
// 54 becomes the bytes 0x36, 0, 0, 0.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A 24-bit BMP file, `rows` of one colour each (0xRRGGBB, top row first),
// stored bottom-up or top-down.
std::string bmp24(int width, const std::vector<std::uint32_t>& rows, bool top_down) {
  const auto height = static_cast<std::int32_t>(rows.size());
  // Each stored row is padded to a multiple of four bytes: width 8 gives 24 bytes, width 1 gives
  // (3 + 3) / 4 * 4 = 4.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Every field that is not
  // set below stays zero, which includes the compression field.
  std::string bytes(54 + row_bytes * rows.size(), '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  put32(bytes, 10, 54);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<std::uint32_t>(width));
  // A negative height marks a top-down BMP. For 4 rows the cast wraps -4 to 0xFFFFFFFC.
  put32(bytes, 22, static_cast<std::uint32_t>(top_down ? -height : height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (std::size_t stored = 0; stored < rows.size(); ++stored) {
    // A bottom-up file stores the bottom row first, so stored row 0 takes the last entry of
    // `rows`.
    const std::uint32_t colour = rows[top_down ? stored : rows.size() - 1 - stored];
    for (int x = 0; x < width; ++x) {
      const std::size_t at = 54 + stored * row_bytes + static_cast<std::size_t>(x) * 3;
      // BMP pixels are stored blue, green, red, so the 0xRRGGBB colour is written lowest byte
      // first.
      bytes[at] = static_cast<char>(colour & 0xFF);
      bytes[at + 1] = static_cast<char>(colour >> 8 & 0xFF);
      bytes[at + 2] = static_cast<char>(colour >> 16 & 0xFF);
    }
  }
  return bytes;
}

// Writes `text` to a temp file called `name` and returns its path. Calling it again with the same
// name overwrites the file.
std::string write_panel(const std::string& name, const std::string& text) {
  const std::string path = temporary(name);
  std::ofstream(path) << text;
  return path;
}

// The probe modules named by RENDER_PROBE_MODULE and RENDER_PROBE_TOP_DOWN must come out the same
// size and with equal pixels. The first render is the reference.
TEST(ModuleBitmap, StoredTopDownIsDrawnAsStoredBottomUp) {
  const std::string upright = temporary("upright.png");
  const std::string top_down = temporary("top_down.png");
  // Only the exit status is asserted here: if the reference render fails, the pixel comparison
  // below means nothing.
  ASSERT_EQ(render(std::string(RENDER_PROBE_MODULE) + " Probe -o " + upright).status, 0);
  const Outcome outcome = render(std::string(RENDER_PROBE_TOP_DOWN) + " Probe -o " + top_down);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  int width = 0, height = 0, top_down_width = 0, top_down_height = 0;
  const std::vector<std::uint32_t> expected = png_pixels(upright, width, height);
  const std::vector<std::uint32_t> drawn = png_pixels(top_down, top_down_width, top_down_height);
  EXPECT_EQ(top_down_width, width);
  EXPECT_EQ(top_down_height, height);
  EXPECT_TRUE(drawn == expected);
}

struct RefusedModule {
  const char* name;
  const char* module;
  const char* message;
};

class RefusedModuleBitmap : public testing::TestWithParam<RefusedModule> {};

// Exit status 2 means a refusal. The error must name the module path, the gauge "Probe" and root
// bitmap 100, and then say what is wrong.
TEST_P(RefusedModuleBitmap, IsNamedWithWhatIsWrong) {
  const Outcome outcome = render(std::string(GetParam().module) + " Probe -o " + temporary("refused.png"));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find(std::string(GetParam().module) + ": gauge \"Probe\": root bitmap 100 "),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
}

// short_pixel_data: 96 x 32 pixels at 8 bits make rows of 96 bytes, so 96 * 32 = 3072 are needed;
// 2976 is exactly one row short. huge_header: 26000 on a side is over the 16384 limit.
INSTANTIATE_TEST_SUITE_P(
    Probes, RefusedModuleBitmap,
    testing::Values(
        RefusedModule{"short_pixel_data", RENDER_PROBE_SHORT,
                      "has 2976 bytes of pixel data; its header (96 x 32 pixels, 8 bits) needs 3072"},
        RefusedModule{"huge_header", RENDER_PROBE_HUGE,
                      "is 26000 x 26000 pixels; the host reads at most 16384 on a side"}),
    [](const auto& test) { return std::string(test.param.name); });

// An 8 x 4 top-down BMP with two red rows over two blue ones, in a window whose size_mm makes the
// PNG 8 x 4.
TEST(PanelBackground, StoredTopDownIsDrawnRightWayUp) {
  std::ofstream(temporary("top_down.bmp"), std::ios::binary)
      << bmp24(8, {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}, true);
  // The background is named by its bare file name, and it sits in the same temp folder as the
  // panel file.
  const std::string panel =
      write_panel("top_down.cfg",
                  "[Window00]\nfile=" + std::filesystem::path(temporary("top_down.bmp")).filename().string() +
                      "\nsize_mm=8,4\n");
  const std::string png = temporary("top_down_background.png");
  const Outcome outcome = render(panel + " -o " + png);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = png_pixels(png, width, height);
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 4);
  // Pixels are indexed as 8 * row + column. 0xFFFF0000 is opaque red in cairo's ARGB word.
  EXPECT_EQ(pixels[8 * 0 + 3], 0xFFFF0000u);  // red on top
  EXPECT_EQ(pixels[8 * 3 + 3], 0xFF0000FFu);  // blue at the bottom
}

struct RefusedFile {
  const char* name;
  const char* file;  // written by make_file; an absolute path when it starts with '/'
  const char* message;
};

// Creates the bad background that `bad` names. remove_all clears anything left from an earlier
// run, such as a directory where a file should go. The device case creates nothing because its
// file is /dev/zero itself.
void make_file(const RefusedFile& bad) {
  const std::string name = bad.name;
  const std::string path = temporary(bad.file);
  std::filesystem::remove_all(path);
  if (name == "short_pixel_data") {
    // 8 rows of 24 bytes give 192 bytes of pixel data; cutting off 10 leaves 182, which matches
    // the expected message.
    std::string bytes = bmp24(8, std::vector<std::uint32_t>(8, 0x808080), false);
    bytes.resize(bytes.size() - 10);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  if (name == "huge_header") {
    // Only the 54-byte header is kept, and its width and height are then set to 26000, so the file
    // holds no pixel data at all.
    std::string bytes = bmp24(1, {0x808080}, false).substr(0, 54);
    put32(bytes, 18, 26000);
    put32(bytes, 22, 26000);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  if (name == "directory") std::filesystem::create_directory(path);
  // A FIFO is made, which the expected message calls "a pipe".
  if (name == "pipe") ::mkfifo(path.c_str(), 0600);
  // The bytes "GIF89a" begin a GIF, so the file lacks the "BM" signature of a BMP.
  if (name == "not_a_bmp") std::ofstream(path) << "GIF89a";
}

class RefusedBackground : public testing::TestWithParam<RefusedFile> {};

// The window's size does not depend on the background, so the panel is drawn
// without it and the warning says why; --strict refuses it.
TEST_P(RefusedBackground, IsNamedWithItsLineAndWhatIsWrong) {
  const RefusedFile& bad = GetParam();
  make_file(bad);
  // An absolute `file` such as /dev/zero is used as it stands; every other name is put in the temp
  // folder.
  const std::string file = bad.file[0] == '/' ? std::string(bad.file) : temporary(bad.file);
  const std::string panel = write_panel("refused.cfg", "[Window00]\nsize_mm=100,100\nfile=" + file + "\n");
  const std::string why = "background " + file + ": " + bad.message + "; the window is drawn without it";
  const Outcome drawn = render(panel + " -o " + temporary("refused.png"));
  EXPECT_EQ(drawn.status, 0);
  // Standard error is compared whole: exactly one warning line, and the exit status is 0.
  EXPECT_EQ(drawn.err, "panel-host: " + panel + ":3: warning: " + why + "\n");
  const Outcome refused = render(panel + " --strict -o " + temporary("refused.png"));
  EXPECT_EQ(refused.status, 2);
  // --strict turns the same text into an error with status 2 and the "(warnings are errors when
  // strict)" suffix.
  EXPECT_EQ(refused.err, "panel-host: " + panel + ":3: " + why + " (warnings are errors when strict)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedBackground,
    testing::Values(RefusedFile{"short_pixel_data", "short.bmp",
                                "has 182 bytes of pixel data; its header (8 x 8 pixels, 24 bits) needs 192"},
                    RefusedFile{"huge_header", "huge.bmp",
                                "is 26000 x 26000 pixels; the host reads at most 16384 on a side"},
                    RefusedFile{"directory", "folder.bmp", "is a directory"},
                    RefusedFile{"device", "/dev/zero", "is a device, not a file"},
                    RefusedFile{"pipe", "pipe.bmp", "is a pipe, not a file"},
                    RefusedFile{"not_a_bmp", "picture.gif", "is not a BMP file"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PixelBudget, APanelPastItIsRefusedNamingWhatWasTooLarge) {
  const std::string panel =
      write_panel("huge.cfg", "[Window00]\nsize_mm=16000,16000\ngauge00=Corvel1!Clock, 0, 0, 16000, 16000\n");
  const Outcome outcome = render(panel + " --gauges " + GAUGES_DIR + " -o " + temporary("huge.png"));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(
      outcome.err.find(panel + ":1: the frame (16000 x 16000) needs 977 MiB of pixels, more than the 48 MiB "
                               "left of the render's 1024 MiB budget"),
      std::string::npos)
      << outcome.err;
}

// Twice round the dial: pictures grow to fit the hands the first time round
// and are kept the second. Returns the budget used after each round.
std::vector<std::size_t> paint_two_rounds(render_tests::ViewedSession& viewed) {
  std::vector<std::size_t> used;
  for (int round = 0; round < 2; ++round) {
    for (int hour = 0; hour < 12; ++hour) {
      // Variable 3 steps through 0..11 and variable 4 through five times that, 0..55, one frame
      // each.
      viewed.session.set_variable(3, hour);
      viewed.session.set_variable(4, hour * 5);
      viewed.frame();
    }
    // The budget is recorded after each full round; equal values mean the second round charged
    // nothing new.
    used.push_back(viewed.view.budget().used());
  }
  return used;
}

// A budget one byte short shows that it is one for the whole render, not one per picture.
TEST(PixelBudget, CoversEveryPictureOfTheRenderAndKeepsFlat) {
  // Two clocks, side by side, in a 400 x 200 window at scale 1.
  const std::string panel = write_panel("two.cfg",
                                        "[Window00]\nsize_mm=400,200\n"
                                        "gauge00=Corvel1!Clock, 0, 0, 200, 200\n"
                                        "gauge01=Corvel1!Clock, 200, 0, 200, 200\n");
  std::size_t needed = 0;
  {
    // This scope destroys the first session and its budget before the second one is built.
    render_tests::ViewedSession viewed(panel, 1.0);
    const std::vector<std::size_t> used = paint_two_rounds(viewed);
    EXPECT_EQ(used[1], used[0]);
    // 2 * 400 * 200 * 4 = 640,000 bytes covers two frame-sized 32-bit surfaces; the gauge pictures
    // must push the total past that.
    EXPECT_GT(used[1], 2u * 400 * 200 * 4);  // the frame and its base, and more
    needed = used[1];
  }
  // The third argument is the budget in bytes, set one less than the two rounds were seen to need.
  render_tests::ViewedSession viewed(panel, 1.0, needed - 1);
  try {
    paint_two_rounds(viewed);
    FAIL() << "painted within " << needed - 1 << " bytes";
  } catch (const panel_host::HostError& error) {
    // The error must name the module whose picture went over. The "2 MiB" expected here is needed
    // - 1 as reported in MiB, so it moves whenever the clocks' pictures change size.
    EXPECT_NE(std::string(error.what()).find("Corvel1.gau"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("of the render's 2 MiB budget"), std::string::npos)
        << error.what();
  }
}

}  // namespace
