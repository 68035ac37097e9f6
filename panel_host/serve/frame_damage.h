// The parts of the frame its clients have not been sent yet: the damaged
// rectangles of every paint since the last send, as their union. And the
// rule by which boxes close together are sent as one region.
#pragma once

#include <pixman.h>

#include <vector>

#include "render/device_rect.h"

namespace panel_host {

class FrameDamage {
 public:
  // Adds what a paint changed.
  void add(const std::vector<DeviceRect>& damaged);
  // Disjoint rectangles that cover everything added since the last take and
  // nothing else, by rows. Clears what was added.
  std::vector<DeviceRect> take();
  void forget() { pending_.clear(); }

 private:
  std::vector<pixman_box32_t> pending_;  // made into a region when taken
};

// `boxes` with those close together joined into their bounds, while the
// bounds waste little (each region of a frame message costs a header, and a
// PNG of its own in JSON frames), sorted by rows; empty boxes are dropped.
std::vector<DeviceRect> joined_when_close(const std::vector<DeviceRect>& boxes);

}  // namespace panel_host
