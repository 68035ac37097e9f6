// An animated WebP built frame by frame with libwebp's animation encoder:
// lossless unless a quality is given, written to its file at the end.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace panel_host {

class WebpAnimation {
 public:
  // quality 0..100 makes the frames lossy; out-of-range values throw HostError.
  WebpAnimation(std::string path, int width, int height, std::optional<float> quality = std::nullopt);
  ~WebpAnimation();
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  // A frame shown from `timestamp_ms` until the next one; timestamps rise.
  // The surface is an ARGB32 (or RGB24) image surface of the canvas size.
  void add_frame(cairo_surface_t* surface, int timestamp_ms);
  // Pixels as Cairo keeps ARGB32: premultiplied 32-bit 0xAARRGGBB words in
  // native byte order (B, G, R, A in memory on little-endian machines).
  void add_frame(const std::uint8_t* pixels, int stride, int timestamp_ms, bool opaque = false);

  // The last frame lasts until `end_ms`; assembles the animation and writes
  // the file. Errors (the encoder's, or writing, with the file and strerror)
  // throw HostError. Without finish() nothing is written.
  void finish(int end_ms);

  int width() const { return width_; }
  int height() const { return height_; }
  int frames() const { return frames_; }

 private:
  struct Encoder;
  std::string path_;
  int width_;
  int height_;
  int frames_ = 0;
  int last_timestamp_ = -1;
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace panel_host
