// A region of a frame as PNG, and as base64 for the event stream.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "frame_regions.h"

namespace panel_host {

// The PNG bytes of `region` of an ARGB32 image surface; throws HostError
// when Cairo cannot encode it.
std::string encode_png(cairo_surface_t* frame, const FrameRegion& region);

std::string base64(std::string_view bytes);

}  // namespace panel_host
