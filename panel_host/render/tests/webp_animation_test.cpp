// Animated WebP files as libwebp's demuxer and decoder read them back.
#include "render/webp_animation.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/host_error.h"
#include "render/cairo_handles.h"

namespace panel_host {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// the demuxer then refuses.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// A frame of one colour, premultiplied as Cairo keeps it, with one
// half-transparent red pixel at (0, 0).
Surface frame(int width, int height, double red, double green, double blue) {
  Surface surface = make_image_surface(width, height);
  cairo_t* context = cairo_create(surface.get());
  cairo_set_source_rgb(context, red, green, blue);
  cairo_paint(context);
  // SOURCE replaces the pixel instead of blending onto the background, so (0, 0) holds exactly
  // premultiplied half-alpha red.
  cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(context, 1, 0, 0, 0.5);
  cairo_rectangle(context, 0, 0, 1, 1);
  cairo_fill(context);
  cairo_destroy(context);
  return surface;
}

struct Frame {
  int duration;
  int format;  // of the frame's bitstream: 1 lossy, 2 lossless
};

// What the file holds when read back: the canvas size and loop count, each frame's duration and
// format from the demuxer, and each frame's full canvas from the animation decoder.
struct Animation {
  int width = 0;
  int height = 0;
  int loop_count = -1;
  std::vector<Frame> frames;
  std::vector<std::vector<std::uint8_t>> canvases;  // RGBA, straight alpha
};

Animation read_animation(const std::string& path) {
  const std::string bytes = file_bytes(path);
  // WebPData only points into bytes, so bytes must outlive both the demuxer and the decoder below.
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  Animation animation;
  WebPDemuxer* demuxer = WebPDemux(&data);
  // An unreadable or non-WebP file returns the empty animation, with width 0 and loop_count -1,
  // which the tests' checks then reject.
  if (!demuxer) return animation;
  animation.width = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH));
  animation.height = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT));
  animation.loop_count = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_LOOP_COUNT));
  WebPIterator iterator;
  // The demuxer numbers frames from 1. Each duration is the gap between one timestamp and the
  // next, or the end time for the last frame.
  if (WebPDemuxGetFrame(demuxer, 1, &iterator)) {
    do {
      WebPBitstreamFeatures features;
      // Reads the frame's own bitstream header to tell lossy (1) from lossless (2).
      WebPGetFeatures(iterator.fragment.bytes, iterator.fragment.size, &features);
      animation.frames.push_back({iterator.duration, features.format});
    } while (WebPDemuxNextFrame(&iterator));
    WebPDemuxReleaseIterator(&iterator);
  }
  WebPDemuxDelete(demuxer);

  // The animation decoder composites every frame onto the whole canvas, so the pixels compared are
  // what a viewer would show.
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  while (decoder && WebPAnimDecoderHasMoreFrames(decoder) &&
         WebPAnimDecoderGetNext(decoder, &canvas, &timestamp))
    animation.canvases.emplace_back(canvas, canvas + animation.width * animation.height * 4);
  WebPAnimDecoderDelete(decoder);
  return animation;
}

// Indexes RGBA rows of width pixels; at() throws if the frame index is past the decoded canvases.
std::vector<std::uint8_t> pixel(const Animation& animation, std::size_t frame, int x, int y) {
  const auto* at = animation.canvases.at(frame).data() + (y * animation.width + x) * 4;
  return {at[0], at[1], at[2], at[3]};
}

// Each test its own file: ctest runs them in parallel.
std::string animation_path() {
  return std::string(OUTPUT_DIR "/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         ".webp";
}

TEST(WebpAnimation, LosslessFramesKeepTheirPixelsAndDurations) {
  const std::string path = animation_path();
  WebpAnimation writer(path, 40, 30);
  writer.add_frame(frame(40, 30, 1, 1, 1).get(), 0);
  writer.add_frame(frame(40, 30, 0, 0, 1).get(), 100);
  writer.add_frame(frame(40, 30, 0, 1, 0).get(), 250);
  // Durations come from the timestamps: frames at 0, 100 and 250 with an end at 400 last 100, 150
  // and 150.
  writer.finish(400);

  const Animation animation = read_animation(path);
  EXPECT_EQ(animation.width, 40);
  EXPECT_EQ(animation.height, 30);
  EXPECT_EQ(animation.loop_count, 0);  // forever
  ASSERT_EQ(animation.frames.size(), 3u);
  EXPECT_EQ(animation.frames[0].duration, 100);
  EXPECT_EQ(animation.frames[1].duration, 150);
  EXPECT_EQ(animation.frames[2].duration, 150);
  ASSERT_EQ(animation.canvases.size(), 3u);
  EXPECT_EQ(pixel(animation, 0, 20, 15), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(animation, 1, 39, 29), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(animation, 2, 5, 5), (std::vector<std::uint8_t>{0, 255, 0, 255}));
  // Cairo's premultiplied (128, 0, 0, 128) is red at half alpha.
  EXPECT_EQ(pixel(animation, 2, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

// The encoder folds a frame equal to the one before into it: a still panel
// costs one frame, shown for as long.
TEST(WebpAnimation, UnchangedFramesExtendTheOneBefore) {
  const std::string path = animation_path();
  WebpAnimation writer(path, 16, 16);
  writer.add_frame(frame(16, 16, 1, 0, 0).get(), 0);
  // This frame equals the one at 0, so the first stored frame spans 0 to 100 and the blue one
  // spans 100 to 150.
  writer.add_frame(frame(16, 16, 1, 0, 0).get(), 50);
  writer.add_frame(frame(16, 16, 0, 0, 1).get(), 100);
  writer.finish(150);
  const Animation animation = read_animation(path);
  ASSERT_EQ(animation.frames.size(), 2u);
  EXPECT_EQ(animation.frames[0].duration, 100);
  EXPECT_EQ(animation.frames[1].duration, 50);
}

TEST(WebpAnimation, QualityMakesFramesLossy) {
  const std::string path = animation_path();
  // Giving a quality makes the writer encode lossy, which is bitstream format 1.
  WebpAnimation writer(path, 32, 32, 80.0f);
  writer.add_frame(frame(32, 32, 0.2, 0.4, 0.6).get(), 0);
  writer.add_frame(frame(32, 32, 0.6, 0.4, 0.2).get(), 56);
  writer.finish(112);
  const Animation animation = read_animation(path);
  ASSERT_EQ(animation.frames.size(), 2u);
  EXPECT_EQ(animation.frames[0].format, 1);
  EXPECT_EQ(animation.frames[1].duration, 56);
}

TEST(WebpAnimation, RawPixelsWithStride) {
  const std::string path = animation_path();
  // 2×1 pixels in rows of 12 bytes: opaque blue, then transparent.
  std::vector<std::uint32_t> words = {0xff0000ffu, 0x00000000u, 0xdeadbeefu};
  std::vector<std::uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  WebpAnimation writer(path, 2, 1);
  // With a stride of 12 the third word is padding past the row's two pixels, and the writer reads
  // only those two.
  writer.add_frame(bytes.data(), 12, 0);
  writer.finish(10);
  const Animation animation = read_animation(path);
  ASSERT_EQ(animation.canvases.size(), 1u);
  EXPECT_EQ(pixel(animation, 0, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(animation, 0, 1, 0)[3], 0);
}

TEST(WebpAnimation, RefusesWhatCannotBeWritten) {
  const std::string path = animation_path();
  const std::string missing = OUTPUT_DIR "/no-such-folder/out.webp";
  // The file is opened only in finish, so a missing folder passes construction and add_frame and
  // is reported there with the system's message.
  WebpAnimation nowhere(missing, 8, 8);
  nowhere.add_frame(frame(8, 8, 1, 1, 1).get(), 0);
  try {
    nowhere.finish(100);
    FAIL() << "written";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), missing + ": cannot be written: No such file or directory");
  }

  WebpAnimation writer(path, 8, 8);
  // These refuse, in turn: finishing without a frame, a frame of another size, a timestamp not
  // after the previous one, an end before the last frame, a quality above 100, and a zero width.
  EXPECT_THROW(writer.finish(100), HostError);  // no frame yet
  EXPECT_THROW(writer.add_frame(frame(9, 8, 1, 1, 1).get(), 0), HostError);
  writer.add_frame(frame(8, 8, 1, 1, 1).get(), 100);
  EXPECT_THROW(writer.add_frame(frame(8, 8, 1, 1, 1).get(), 100), HostError);
  EXPECT_THROW(writer.finish(50), HostError);
  EXPECT_THROW(WebpAnimation(path, 8, 8, 101.0f), HostError);
  EXPECT_THROW(WebpAnimation(path, 0, 8), HostError);
}

}  // namespace
}  // namespace panel_host
