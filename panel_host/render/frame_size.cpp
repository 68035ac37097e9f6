/*
 * Converts panel units to device pixels by rounding to nearest, and refuses a frame whose side
 * lies outside 1 ... kLargestFrameSide.
 */
#include "frame_size.h"

#include <cmath>

#include "common/host_error.h"

namespace panel_host {

// Halves round away from zero: 10 units at scale 1.25 is 12.5, which gives 13.
int device_pixels(double units, double scale) {
  return static_cast<int>(std::lround(units * scale));
}

void check_frame_size(double width, double height, const std::string& what) {
  // The test is written as a negated conjunction so that a NaN side, which fails every comparison,
  // is refused as well.
  if (!(width >= 1 && height >= 1 && width <= kLargestFrameSide && height <= kLargestFrameSide))
    throw HostError(what + ": a frame of " + std::to_string(std::lround(width)) + " x " +
                    std::to_string(std::lround(height)) + " pixels; the host draws 1 ... " +
                    std::to_string(kLargestFrameSide) + " on a side");
}

}  // namespace panel_host
