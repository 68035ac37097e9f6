// The `frame` messages of a window's event stream, written once per frame
// from what changed and the changed instances' states (a JSON array): as
// JSON with PNG regions, or as one binary WebSocket message that carries
// the changed pixels themselves, for a page to put without decoding.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "sent_picture.h"

namespace panel_host {

struct FrameStamp {
  std::int64_t frame;
  double time;
};

// {"frame", "time", "regions": [{"x", "y", "width", "height", "png"}], "instances"}:
// each region is a box of `changes`, PNG of `frame` (the picture changed).
std::string json_frame_message(const FrameStamp& stamp, const FrameChanges& changes, cairo_surface_t* frame,
                               std::string_view states);

// The length of a JSON header as a little-endian uint32, the header
// {"frame", "time", "size": [W, H], "regions": [{"x", "y", "width", "height"}], "instances"},
// then the runs of changed pixels (FrameChanges::runs).
std::string binary_frame_message(const FrameStamp& stamp, const FrameChanges& changes,
                                 std::string_view states);

}  // namespace panel_host
