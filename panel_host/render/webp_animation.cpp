/*
 * Writes Cairo-painted frames into an animated WebP file using libwebp's animation encoder. The
 * constructor checks the size and quality, then prepares one reusable ARGB picture and the
 * encoder, both owned by the Encoder struct, whose destructor frees them. Each add_frame converts
 * a frame's premultiplied or opaque pixels into straight-alpha ARGB in that picture and passes it
 * on with its timestamp. Timestamps must rise from frame to frame. finish sets the end time, which
 * gives the last frame its duration, assembles the file in memory, and only then opens the path
 * and writes it.
 */
#include "webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/host_error.h"

namespace panel_host {

// Holds the libwebp state that lives as long as the writer: the animation encoder, the encoding
// config, and the single picture reused for every frame.
struct WebpAnimation::Encoder {
  WebPAnimEncoder* animation = nullptr;
  WebPConfig config{};
  WebPPicture picture{};

  ~Encoder() {
    WebPPictureFree(&picture);
    if (animation) WebPAnimEncoderDelete(animation);
  }
};

namespace {

// Cairo keeps colour premultiplied by alpha, but WebP takes straight alpha, so each channel is
// scaled by 255/alpha with rounding. For example, red 128 at alpha 128 gives (128·255 + 64) / 128
// = 255. Opaque pixels pass unchanged and fully transparent ones become all zero.
std::uint32_t unpremultiplied(std::uint32_t pixel) {
  const std::uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  if (alpha == 0) return 0;
  std::uint32_t out = alpha << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t channel = (pixel >> shift) & 0xff;
    const std::uint32_t straight = (channel * 255 + alpha / 2) / alpha;
    // A channel larger than its alpha would come out above 255, so it is capped there.
    out |= (straight > 255 ? 255 : straight) << shift;
  }
  return out;
}

}  // namespace

WebpAnimation::WebpAnimation(std::string path, int width, int height, std::optional<float> quality)
    : path_(std::move(path)), width_(width), height_(height), encoder_(std::make_unique<Encoder>()) {
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
    throw HostError(path_ + ": an animation of " + std::to_string(width) + "×" + std::to_string(height) +
                    " pixels cannot be a WebP (1 to 16383 each way)");
  // The test is written as a negation, so NaN, which fails both comparisons, is refused as well.
  if (quality && !(*quality >= 0 && *quality <= 100))
    throw HostError("quality " + std::to_string(*quality) + " is not from 0 to 100");
  Encoder& encoder = *encoder_;
  if (!WebPConfigInit(&encoder.config) || !WebPPictureInit(&encoder.picture))
    throw HostError("libwebp does not match the version it was built for");
  // Without a quality every frame is lossless; with one, frames are lossy at that quality.
  if (quality) {
    encoder.config.quality = *quality;
  } else {
    encoder.config.lossless = 1;
  }
  // add_frame fills the picture's ARGB buffer, one 32-bit word per pixel.
  encoder.picture.use_argb = 1;
  encoder.picture.width = width;
  encoder.picture.height = height;
  if (!WebPPictureAlloc(&encoder.picture)) throw HostError(path_ + ": no memory for a frame");

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options))
    throw HostError("libwebpmux does not match the version it was built for");
  options.anim_params.loop_count = 0;  // forever
  encoder.animation = WebPAnimEncoderNew(width, height, &options);
  if (!encoder.animation) throw HostError(path_ + ": libwebp cannot start an animation");
}

WebpAnimation::~WebpAnimation() = default;

void WebpAnimation::add_frame(cairo_surface_t* surface, int timestamp_ms) {
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
    throw HostError(path_ + ": a frame must be an ARGB32 or RGB24 image surface");
  if (cairo_image_surface_get_width(surface) != width_ || cairo_image_surface_get_height(surface) != height_)
    throw HostError(path_ + ": a frame of " + std::to_string(cairo_image_surface_get_width(surface)) + "×" +
                    std::to_string(cairo_image_surface_get_height(surface)) + " pixels in an animation of " +
                    std::to_string(width_) + "×" + std::to_string(height_));
  // Flushing puts Cairo's pending drawing into the data before it is read.
  cairo_surface_flush(surface);
  // RGB24 leaves the top byte of each word unused, so those frames are treated as opaque and given
  // full alpha instead of being unpremultiplied.
  add_frame(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), timestamp_ms,
            format == CAIRO_FORMAT_RGB24);
}

void WebpAnimation::add_frame(const std::uint8_t* pixels, int stride, int timestamp_ms, bool opaque) {
  // Timestamps must strictly rise, so a frame at the same time as the previous one is refused.
  if (timestamp_ms <= last_timestamp_)
    throw HostError(path_ + ": frame at " + std::to_string(timestamp_ms) +
                    " ms does not come after the one at " + std::to_string(last_timestamp_) + " ms");
  Encoder& encoder = *encoder_;
  for (int y = 0; y < height_; ++y) {
    // Source rows are stepped by the caller's stride, which may include padding beyond width·4
    // bytes. Output rows are stepped by the picture's own argb_stride.
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* out = encoder.picture.argb + static_cast<std::ptrdiff_t>(y) * encoder.picture.argb_stride;
    for (int x = 0; x < width_; ++x) {
      std::uint32_t pixel;
      // memcpy reads the word without assuming the caller's bytes are aligned.
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
      out[x] = opaque ? (pixel | 0xff000000u) : unpremultiplied(pixel);
    }
  }
  if (!WebPAnimEncoderAdd(encoder.animation, &encoder.picture, timestamp_ms, &encoder.config))
    throw HostError(path_ + ": cannot encode a frame: " + WebPAnimEncoderGetError(encoder.animation));
  // The last timestamp and the frame count advance only once the encoder has accepted the frame.
  last_timestamp_ = timestamp_ms;
  ++frames_;
}

void WebpAnimation::finish(int end_ms) {
  Encoder& encoder = *encoder_;
  if (frames_ == 0) throw HostError(path_ + ": an animation needs at least one frame");
  if (end_ms <= last_timestamp_)
    throw HostError(path_ + ": the animation cannot end at " + std::to_string(end_ms) +
                    " ms, before its last frame");
  WebPData data;
  WebPDataInit(&data);
  // A null frame gives the encoder the end time, which closes the last frame's duration: a last
  // frame at 250 with an end at 400 lasts 150.
  if (!WebPAnimEncoderAdd(encoder.animation, nullptr, end_ms, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.animation, &data))
    throw HostError(path_ + ": cannot assemble the animation: " + WebPAnimEncoderGetError(encoder.animation));
  // From here on, the assembled bytes are freed on every exit, including the throws below.
  const std::unique_ptr<WebPData, decltype(&WebPDataClear)> owner(&data, WebPDataClear);

  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (!file) throw HostError(path_ + ": cannot be written: " + std::strerror(errno));
  const bool written = std::fwrite(data.bytes, 1, data.size, file) == data.size;
  // errno is saved before fclose can change it. A failed fwrite reports its own error; a complete
  // write whose close fails reports the close's error.
  const int write_error = errno;
  if (std::fclose(file) != 0 || !written)
    throw HostError(path_ + ": cannot be written: " + std::strerror(written ? errno : write_error));
}

}  // namespace panel_host
