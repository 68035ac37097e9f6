// The PNG writer: what it writes reads back as the pixels Cairo's own writer
// gives, opaque or not; a file it cannot write is named with the reason, and
// a missing folder is not made.
#include "render/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/host_error.h"
#include "render/cairo_handles.h"

namespace {

using panel_host::Surface;

std::string temporary(const std::string& name) {
  return testing::TempDir() + "png_writer_" + std::to_string(::getpid()) + "_" + name;
}

// Premultiplied pixels over every alpha level, or all opaque.
Surface test_picture(int width, int height, bool opaque) {
  // Returns an ARGB32 surface whose 32-bit native-endian words hold alpha in the top byte and red,
  // green and blue below it, the layout that Cairo's image surfaces use.
  Surface surface = panel_host::make_image_surface(width, height);
  auto* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // For the 256-wide every_alpha case, alpha is (7x + 131y) mod 256; because 7 is odd, x from 0 to
  // 255 reaches every residue, so each row holds all 256 alpha levels once.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Example: x = 2, y = 1 gives seed 14 + 131 = 145, so a non-opaque pixel there has alpha
      // 145.
      const auto seed = static_cast<std::uint32_t>(x * 7 + y * 131);
      const std::uint32_t alpha = opaque ? 255 : seed % 256;
      // Taking each channel modulo alpha + 1 keeps it no greater than alpha, as premultiplied data
      // requires; with seed 145 and shift 1, (72 × 37) mod 146 = 36, and alpha 0 forces every
      // channel to 0.
      const auto channel = [&](std::uint32_t shift) { return (seed >> shift) * 37 % (alpha + 1); };
      *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
          alpha << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
    }
  // Cairo requires mark_dirty after its pixel data has been written through the raw pointer, so
  // that it drops any state cached from the old contents.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Reads one 4-byte pixel at (x, y) through the surface's stride; the caller must pass an ARGB32
// image surface and in-range coordinates.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface) + x * 4);
}

// One parameter row; name is both the test-name suffix and the stem of the files written.
struct Picture {
  const char* name;
  int width, height;
  bool opaque;
};

class PngRoundTrip : public testing::TestWithParam<Picture> {};

// Both files are decoded by Cairo's PNG reader and compared pixel by pixel, so the test checks
// decoded pixels rather than file bytes.
TEST_P(PngRoundTrip, ReadsBackAsCairosOwnWriterDoes) {
  const Picture& picture = GetParam();
  const Surface original = test_picture(picture.width, picture.height, picture.opaque);
  const std::string ours = temporary(std::string(picture.name) + ".png");
  const std::string cairos = temporary(std::string(picture.name) + ".cairo.png");
  panel_host::write_png_file(original.get(), ours);
  // Cairo's own writer serves as the reference for the same surface.
  ASSERT_EQ(cairo_surface_write_to_png(original.get(), cairos.c_str()), CAIRO_STATUS_SUCCESS);
  const Surface read_ours(cairo_image_surface_create_from_png(ours.c_str()));
  const Surface read_cairos(cairo_image_surface_create_from_png(cairos.c_str()));
  ASSERT_EQ(cairo_surface_status(read_ours.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(read_ours.get()), picture.width);
  ASSERT_EQ(cairo_image_surface_get_height(read_ours.get()), picture.height);
  // Mismatches are counted, so one expectation reports how many pixels differ instead of failing
  // once per pixel.
  int different = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (pixel(read_ours.get(), x, y) != pixel(read_cairos.get(), x, y)) ++different;
  EXPECT_EQ(different, 0);
  // Only opaque pictures must equal the original exactly; a translucent premultiplied pixel can
  // round differently after a round trip through PNG's straight alpha, so those are held to
  // Cairo's round trip instead.
  if (picture.opaque) {
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        ASSERT_EQ(pixel(read_ours.get(), x, y), pixel(original.get(), x, y));
  }
}

// The four cases cover the smallest surface, odd width and height, every alpha level, and a wide
// opaque picture; the lambda turns each name field into the test name.
INSTANTIATE_TEST_SUITE_P(Pictures, PngRoundTrip,
                         testing::Values(Picture{"one_pixel", 1, 1, false}, Picture{"odd_rows", 37, 5, false},
                                         Picture{"every_alpha", 256, 16, false},
                                         Picture{"opaque", 301, 17, true}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Unwritable {
  const char* name;
  std::string path;
  const char* reason;
};

class PngUnwritable : public testing::TestWithParam<Unwritable> {};

// Only HostError is caught; any other exception escapes the try and is reported by the test
// framework as a failure.
TEST_P(PngUnwritable, IsNamedWithTheReason) {
  const Surface picture = test_picture(64, 64, true);
  try {
    panel_host::write_png_file(picture.get(), GetParam().path);
    FAIL() << "wrote " << GetParam().path;
  } catch (const panel_host::HostError& error) {
    // The reason texts are the C library's strerror wording, so the message must carry the system
    // error as well as the path.
    EXPECT_EQ(std::string(error.what()), GetParam().path + ": cannot be written: " + GetParam().reason);
  }
}

// /dev/full opens but fails each write with ENOSPC, so that case passes only if a failure during
// writing, not just at open, is reported.
INSTANTIATE_TEST_SUITE_P(Paths, PngUnwritable,
                         testing::Values(Unwritable{"missing_folder",
                                                    temporary("no_such_folder") + "/frame.png",
                                                    "No such file or directory"},
                                         Unwritable{"a_folder", testing::TempDir(), "Is a directory"},
                                         Unwritable{"full_disk", "/dev/full", "No space left on device"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Checks the filesystem after the throw: the writer must not create the parent folder on its way
// to failing.
TEST(PngUnwritable, MissingFolderIsNotMade) {
  const Surface picture = test_picture(4, 4, true);
  const std::string folder = temporary("never_made");
  EXPECT_THROW(panel_host::write_png_file(picture.get(), folder + "/frame.png"), panel_host::HostError);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
