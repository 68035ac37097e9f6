#include "frame_damage.h"

#include <algorithm>
#include <cstdint>

#include "render/pixman_region.h"

namespace panel_host {
namespace {

// Two boxes are sent as one region when the pixels their bounds add are at
// most this many: each region costs a header, and in JSON frames a PNG of its
// own, but a few spare pixels cost as much: the bands of a short turned
// needle join, a long diagonal is sent in pieces.
constexpr std::int64_t kSparePixels = 128;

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
  return spare <= kSparePixels;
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
  std::vector<DeviceRect> rects;
  rects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1});
  return rects;
}

std::vector<DeviceRect> joined_when_close(const std::vector<DeviceRect>& boxes) {
  // No two regions kept are worth joining. A box joins every kept region
  // worth it, growing as it goes; having grown it is compared with them all
  // again. Taking regions away makes no new pair worth joining.
  std::vector<DeviceRect> regions;
  for (const DeviceRect& box : boxes) {
    if (box.empty()) continue;
    DeviceRect grown = box;
    for (std::size_t i = 0; i < regions.size();) {
      if (!worth_joining(regions[i], grown)) {
        ++i;
        continue;
      }
      grown = bounds(regions[i], grown);
      regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    }
    regions.push_back(grown);
  }
  std::sort(regions.begin(), regions.end(),
            [](const DeviceRect& a, const DeviceRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return regions;
}

}  // namespace panel_host
