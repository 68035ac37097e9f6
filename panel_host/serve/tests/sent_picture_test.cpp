// The changed pixels of a frame: the runs a page writes into the picture it
// holds must leave it equal to the frame, and carry little besides.
#include "serve/sent_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "serve/frame_messages.h"

namespace {

using panel_host::DeviceRect;
using panel_host::FrameChanges;
using panel_host::SentPicture;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface blank(int width, int height) {
  return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy};
}

// The word is written raw into the surface, so cairo reads it as premultiplied ARGB32. The flush
// and mark_dirty keep cairo in step with the direct write.
void set_pixel(cairo_surface_t* surface, int x, int y, std::uint32_t argb) {
  cairo_surface_flush(surface);
  auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                               y * cairo_image_surface_get_stride(surface));
  row[x] = argb;
  cairo_surface_mark_dirty(surface);
}

// first is the pixel index counted row after row across the whole frame, and count is how many
// pixels the run carries.
struct PixelRun {
  std::uint32_t first, count;
};

// The four bytes are read least significant first: the byte at at + 3 is the highest.
std::uint32_t read_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What a page does: writes each run into the straight RGBA picture it holds.
std::vector<PixelRun> apply_runs(const FrameChanges& changes, std::vector<unsigned char>& held) {
  // resize keeps the held pixels when the size is unchanged, so runs land over the picture from
  // the frames before.
  held.resize(static_cast<std::size_t>(changes.width) * changes.height * 4);
  std::vector<PixelRun> runs;
  std::size_t at = 0;
  // Each run is an 8-byte header with first and count, then count × 4 RGBA bytes. The checks keep
  // a run inside both the message and the held picture.
  while (at < changes.runs.size()) {
    const PixelRun run{read_u32(changes.runs, at), read_u32(changes.runs, at + 4)};
    at += 8;
    EXPECT_LE(at + run.count * 4, changes.runs.size());
    EXPECT_LE((run.first + run.count) * 4, held.size());
    std::memcpy(held.data() + run.first * 4, changes.runs.data() + at, run.count * 4);
    at += run.count * 4;
    runs.push_back(run);
  }
  return runs;
}

// The frame as straight RGBA, as its PNG holds it.
std::vector<unsigned char> straight(cairo_surface_t* surface) {
  // A fresh SentPicture has sent nothing, so take_whole carries every pixel, and applying it to an
  // empty picture gives the whole frame.
  SentPicture fresh;
  std::vector<unsigned char> held;
  apply_runs(fresh.take_whole(surface), held);
  return held;
}

// runs is the number of runs the change must produce, and box is the one bounding box of the
// changed pixels, or empty when nothing changed.
struct ChangeCase {
  const char* name;
  std::vector<std::pair<int, int>> pixels;  // changed, in a 40 × 20 frame
  std::uint32_t argb;
  std::size_t runs;
  DeviceRect box;
};

class SentPictureChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(SentPictureChanges, RunsBringTheHeldPictureToTheFrame) {
  const ChangeCase& change = GetParam();
  Surface frame = blank(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      set_pixel(frame.get(), x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 6 + y));
  SentPicture sent;
  std::vector<unsigned char> held;
  apply_runs(sent.take_whole(frame.get()), held);
  EXPECT_EQ(held, straight(frame.get()));

  for (const auto& [x, y] : change.pixels) set_pixel(frame.get(), x, y, change.argb);
  // The two regions are the left and right 20 × 20 halves. take compares pixels only inside the
  // regions it is given.
  const FrameChanges changes = sent.take(frame.get(), {{0, 0, 20, 20}, {20, 0, 20, 20}});
  const std::vector<PixelRun> runs = apply_runs(changes, held);
  EXPECT_EQ(held, straight(frame.get()));
  EXPECT_EQ(runs.size(), change.runs);
  if (change.box.empty()) {
    EXPECT_TRUE(changes.empty());
  } else {
    ASSERT_EQ(changes.boxes.size(), 1u);
    EXPECT_EQ(changes.boxes[0], change.box);
  }
  // Taken as sent: the same frame again changes nothing.
  EXPECT_TRUE(sent.take(frame.get(), {{0, 0, 40, 20}}).empty());
}

const ChangeCase kChanges[] = {
    {"nothing", {}, 0xFF123456u, 0, {}},
    {"one_pixel", {{5, 7}}, 0xFF123456u, 1, {5, 7, 1, 1}},
    {"gap_of_two_joins", {{3, 4}, {6, 4}}, 0xFF123456u, 1, {3, 4, 4, 1}},
    {"gap_of_three_splits", {{3, 4}, {7, 4}}, 0xFF123456u, 2, {3, 4, 5, 1}},
    {"two_rows", {{8, 2}, {9, 3}}, 0xFF123456u, 2, {8, 2, 2, 2}},
    {"half_transparent", {{1, 1}, {2, 1}}, 0x80402010u, 1, {1, 1, 2, 1}},
    {"transparent", {{10, 10}}, 0x00000000u, 1, {10, 10, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Frames, SentPictureChanges, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& change) {
                           return std::string(change.param.name);
                         });

TEST(SentPicture, StraightPixelsAreThoseOfThePng) {
  Surface frame = blank(2, 1);
  set_pixel(frame.get(), 0, 0, 0x80402010u);  // premultiplied: half of 0x804020
  set_pixel(frame.get(), 1, 0, 0xFF0A0B0Cu);
  const std::vector<unsigned char> pixels = straight(frame.get());
  // Unpremultiplying 0x40 at alpha 0x80 gives 64 × 255 / 128, about 127.5, which rounds to 0x80.
  // The bytes come out in R, G, B, A order.
  EXPECT_EQ(pixels, (std::vector<unsigned char>{0x80, 0x40, 0x20, 0x80, 0x0A, 0x0B, 0x0C, 0xFF}));
}

TEST(SentPicture, AFrameOfAnotherSizeIsSentWhole) {
  Surface small = blank(4, 3);
  Surface large = blank(6, 5);
  SentPicture sent;
  sent.take_whole(small.get());
  // The 6 × 5 frame cannot be compared with the 4 × 3 one sent before, so the given region is
  // ignored and all 30 pixels go as one box and one contiguous run.
  const FrameChanges changes = sent.take(large.get(), {{1, 1, 1, 1}});
  EXPECT_EQ(changes.width, 6);
  EXPECT_EQ(changes.height, 5);
  ASSERT_EQ(changes.boxes.size(), 1u);
  EXPECT_EQ(changes.boxes[0], (DeviceRect{0, 0, 6, 5}));
  std::vector<unsigned char> held;
  EXPECT_EQ(apply_runs(changes, held).size(), 1u);
}

TEST(SentPicture, RegionsBeyondTheFrameAreClipped) {
  Surface frame = blank(8, 8);
  SentPicture sent;
  sent.take_whole(frame.get());
  set_pixel(frame.get(), 7, 7, 0xFFFFFFFFu);
  // The region is clipped to the 8 × 8 frame, and only (7, 7) changed, so the box shrinks to that
  // pixel.
  const FrameChanges changes = sent.take(frame.get(), {{-4, -4, 40, 40}});
  ASSERT_EQ(changes.boxes.size(), 1u);
  EXPECT_EQ(changes.boxes[0], (DeviceRect{7, 7, 1, 1}));
}

TEST(FrameMessages, TheBinaryHeaderNamesTheRegionsAndTheRunsFollowIt) {
  Surface frame = blank(3, 2);
  SentPicture sent;
  const FrameChanges whole = sent.take_whole(frame.get());
  // The message is a four-byte length read least significant first, then a JSON header of that
  // length with the given instances text, then the runs bytes unchanged.
  const std::string message = panel_host::binary_frame_message({7, 1.5}, whole, "[]");
  const std::uint32_t length = read_u32(message, 0);
  EXPECT_EQ(
      message.substr(4, length),
      R"({"frame":7,"time":1.5,"size":[3,2],"regions":[{"x":0,"y":0,"width":3,"height":2}],"instances":[]})");
  EXPECT_EQ(message.substr(4 + length), whole.runs);
}

}  // namespace
