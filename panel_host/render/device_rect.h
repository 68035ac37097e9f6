// A rectangle of device pixels in a frame.
#pragma once

namespace panel_host {

// Empty when its width or height is not above 0.
struct DeviceRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const DeviceRect&) const = default;
};

}  // namespace panel_host
