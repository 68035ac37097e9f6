// The picture a window's stream clients have: a copy of the frame they were
// last sent, so that a frame message carries only the pixels that changed
// since (a needle's old and new place, not the dial under it). Every client
// of a window is sent the same messages, so one copy serves them all.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/device_rect.h"

namespace panel_host {

// The pixels of a frame that differ from what was sent.
struct FrameChanges {
  int width = 0, height = 0;  // the frame's
  // The bounds of the changed pixels, those close together joined.
  std::vector<DeviceRect> boxes;
  // The changed pixels as runs along rows: a run is its first pixel's index
  // (y × width + x) and its length, each a little-endian uint32, then its
  // pixels as straight RGBA bytes. A few unchanged pixels between changed
  // ones are sent with them rather than starting a run again.
  std::string runs;
  bool empty() const { return boxes.empty(); }
};

class SentPicture {
 public:
  // What `frame` changed within `regions` (the damage since the last take),
  // taken as sent. A frame of another size is taken whole.
  FrameChanges take(cairo_surface_t* frame, const std::vector<DeviceRect>& regions);
  // The whole frame as one run, taken as sent.
  FrameChanges take_whole(cairo_surface_t* frame);

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;  // premultiplied ARGB, as Cairo's
};

}  // namespace panel_host
