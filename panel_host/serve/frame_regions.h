// What changed between two frames: the new frame is compared with the last
// one sent in square tiles; changed tiles are merged along each tile row,
// and runs that span the same columns in consecutive rows into one region.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace panel_host {

struct FrameRegion {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FrameRegion&) const = default;
};

inline constexpr int kFrameTile = 32;

class FrameRegions {
 public:
  // The regions of `frame` (an ARGB32 image surface) that differ from the
  // frame taken last, which `frame` then replaces. A frame of another size
  // than the last, or the first, is one region: the whole frame.
  std::vector<FrameRegion> take(cairo_surface_t* frame);
  // Forgets the last frame: the next one is sent whole.
  void forget() { pixels_.clear(); }
  bool has_frame() const { return !pixels_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // The last frame taken, as an image surface over this object's pixels.
  cairo_surface_t* last_frame_surface();

 private:
  int width_ = 0, height_ = 0;
  int stride_ = 0;
  std::vector<unsigned char> pixels_;
};

}  // namespace panel_host
