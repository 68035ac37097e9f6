// The size of a frame the host draws: panel units to device pixels, and the
// largest side it draws.
#pragma once

#include <string>

namespace panel_host {

// The largest frame the host draws, on a side.
inline constexpr int kLargestFrameSide = 16384;

// `units` of a panel at `scale` device pixels a unit, to the nearest pixel.
int device_pixels(double units, double scale);

// Refuses, with HostError "WHAT: a frame of W x H pixels; ...", a frame
// outside 1 ... kLargestFrameSide on a side.
void check_frame_size(double width, double height, const std::string& what);

}  // namespace panel_host
