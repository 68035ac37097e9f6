// The parts of the frame the page has not been sent yet: the damaged
// rectangles of every paint since the last send, gathered into a few
// regions, each one PNG in the stream.
#pragma once

#include <pixman.h>

#include <vector>

#include "render/device_rect.h"

namespace panel_host {

class FrameDamage {
 public:
  // Adds what a paint changed.
  void add(const std::vector<DeviceRect>& damaged);
  // The regions that cover everything added since the last take, and no
  // more than a little besides: rectangles close together are sent as one
  // when their bounds waste little. Clears what was added.
  std::vector<DeviceRect> take();
  void forget() { pending_.clear(); }

 private:
  std::vector<pixman_box32_t> pending_;  // made into a region when taken
};

}  // namespace panel_host
