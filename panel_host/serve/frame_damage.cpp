#include "frame_damage.h"

#include <algorithm>
#include <cstdint>

#include "render/pixman_region.h"

namespace panel_host {
namespace {

// Two regions are sent as one when the pixels their bounds add are at most
// this many, or this share of the bounds: each region costs a PNG header and
// a deflate stream of its own, and a few pixels more cost less.
constexpr std::int64_t kSparePixels = 2048;
constexpr std::int64_t kSpareQuarters = 1;  // of four

std::int64_t area(const DeviceRect& region) {
  return static_cast<std::int64_t>(region.width) * region.height;
}

DeviceRect bounds(const DeviceRect& a, const DeviceRect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

bool worth_joining(const DeviceRect& a, const DeviceRect& b) {
  const DeviceRect joined = bounds(a, b);
  const std::int64_t spare = area(joined) - area(a) - area(b);
  return spare <= kSparePixels || spare * 4 <= kSpareQuarters * area(joined);
}

}  // namespace

void FrameDamage::add(const std::vector<DeviceRect>& damaged) {
  for (const DeviceRect& rect : damaged)
    if (!rect.empty()) pending_.push_back({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
}

std::vector<DeviceRect> FrameDamage::take() {
  Region merged;
  merged.set(pending_);
  pending_.clear();
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(merged.get(), &count);
  std::vector<DeviceRect> regions;
  regions.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    regions.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1});
  // Join pairs until no pair is worth joining. A region that grew is
  // compared with the others again; a pass that joins nothing ends it.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < regions.size(); ++i)
      for (std::size_t j = i + 1; j < regions.size();) {
        if (!worth_joining(regions[i], regions[j])) {
          ++j;
          continue;
        }
        regions[i] = bounds(regions[i], regions[j]);
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        j = i + 1;
      }
  }
  std::sort(regions.begin(), regions.end(),
            [](const DeviceRect& a, const DeviceRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return regions;
}

}  // namespace panel_host
