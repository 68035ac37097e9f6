/*
 * Keeps a copy of the last frame sent to a window's stream clients and works out which pixels of
 * each new frame differ from it. take compares only the damaged regions, row by row, and emits
 * runs of changed pixels as straight RGBA. It copies those pixels into the kept picture so it
 * matches what was sent, and reports the bounds of the changes joined by joined_when_close.
 * take_whole resets the copy to a frame of any size and sends it as one run; take falls back to it
 * when the frame's size changed.
 */
#include "sent_picture.h"

#include <algorithm>
#include <cstring>

#include "frame_damage.h"
#include "render/straight_rgba.h"

namespace panel_host {
namespace {

// Unchanged pixels up to this many between two changed ones join their runs:
// two pixels' bytes are what a run's header costs.
constexpr int kJoinedGap = 2;

// Reads the surface's size and pixel pointer after a flush, so Cairo's pending drawing is in the
// data before it is compared or copied.
struct FrameAccess {
  const unsigned char* data;
  int width, height, stride;

  explicit FrameAccess(cairo_surface_t* frame) {
    cairo_surface_flush(frame);
    data = cairo_image_surface_get_data(frame);
    width = cairo_image_surface_get_width(frame);
    height = cairo_image_surface_get_height(frame);
    stride = cairo_image_surface_get_stride(frame);
  }
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  }
};

// Little-endian whatever the host's byte order, as FrameChanges::runs lays out.
void append_u32(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
                         static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24 & 0xFF)};
  out.append(bytes, 4);
}

void append_run(std::string& out, std::uint32_t first, const std::uint32_t* pixels, int count) {
  append_u32(out, first);
  append_u32(out, static_cast<std::uint32_t>(count));
  const std::size_t at = out.size();
  // The string is grown first, so the pixels are converted straight into its bytes after the
  // 8-byte header.
  out.resize(at + static_cast<std::size_t>(count) * 4);
  write_straight_rgba(pixels, count, reinterpret_cast<unsigned char*>(out.data() + at));
}

// The first pixel from `x` on where `now` and `was` differ, or `count`.
// Blocks of pixels are compared whole first: most of a damaged row is
// unchanged.
int first_difference(const std::uint32_t* now, const std::uint32_t* was, int x, int count) {
  // Sixteen pixels (64 bytes) per memcmp. The per-pixel loop then finds the exact differing pixel
  // or finishes the tail shorter than a block.
  constexpr int kBlock = 16;
  while (x + kBlock <= count && std::memcmp(now + x, was + x, kBlock * 4) == 0) x += kBlock;
  while (x < count && now[x] == was[x]) ++x;
  return x;
}

// Cuts a damage rectangle to the frame. One lying wholly outside ends with a zero or negative
// size, and take skips it when it is empty.
DeviceRect clipped(const DeviceRect& region, int width, int height) {
  const int left = std::max(region.x, 0), top = std::max(region.y, 0);
  const int right = std::min(region.x + region.width, width);
  const int bottom = std::min(region.y + region.height, height);
  return {left, top, right - left, bottom - top};
}

}  // namespace

FrameChanges SentPicture::take(cairo_surface_t* frame, const std::vector<DeviceRect>& regions) {
  const FrameAccess in(frame);
  if (in.width != width_ || in.height != height_) return take_whole(frame);
  FrameChanges changes{.width = width_, .height = height_, .boxes = {}, .runs = {}};
  std::vector<DeviceRect> changed;  // within each region
  for (const DeviceRect& unclipped : regions) {
    const DeviceRect region = clipped(unclipped, width_, height_);
    if (region.empty()) continue;
    // Bounds start inverted (left at the right edge, top at the bottom) so the first change sets
    // them. If no pixel changed, right stays at or below left and no box is added.
    int left = region.x + region.width, right = region.x, top = region.y + region.height, bottom = region.y;
    for (int y = region.y; y < region.y + region.height; ++y) {
      const std::uint32_t* now = in.row(y) + region.x;
      std::uint32_t* was = pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_ + region.x;
      const int count = region.width;
      // A row slice equal to what was sent is skipped with one compare.
      if (std::memcmp(now, was, static_cast<std::size_t>(count) * 4) == 0) continue;
      int x = 0;
      while (x < count) {
        x = first_difference(now, was, x, count);
        if (x == count) break;
        const int start = x;
        int end = x + 1;  // past the last changed pixel
        // Extends the run across gaps of at most kJoinedGap unchanged pixels. Example: changes at
        // 0 and 3, with 1 and 2 unchanged, give one run of 4. Changes at 0 and 4 give two runs,
        // since scanning stops once three unchanged pixels follow the run.
        for (int scan = end; scan < count && scan - end <= kJoinedGap; ++scan)
          if (now[scan] != was[scan]) end = scan + 1;
        // The index counts whole-frame pixels, so a run is placed without knowing its region.
        append_run(changes.runs, static_cast<std::uint32_t>(y * width_ + region.x + start), now + start,
                   end - start);
        // Copying the sent pixels into pixels_ keeps the copy equal to what clients now have. A
        // later overlapping region then finds these pixels unchanged and does not send them twice.
        std::memcpy(was + start, now + start, static_cast<std::size_t>(end - start) * 4);
        left = std::min(left, region.x + start);
        right = std::max(right, region.x + end);
        x = end;
      }
      top = std::min(top, y);
      // Rows are visited top to bottom, so the last changed row sets the bottom.
      bottom = y + 1;
    }
    if (right > left) changed.push_back({left, top, right - left, bottom - top});
  }
  changes.boxes = joined_when_close(changed);
  return changes;
}

FrameChanges SentPicture::take_whole(cairo_surface_t* frame) {
  const FrameAccess in(frame);
  width_ = in.width;
  height_ = in.height;
  // The kept copy takes the new size. A frame with no pixels gives no boxes and no runs, so the
  // result is empty.
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  FrameChanges changes{.width = width_, .height = height_, .boxes = {}, .runs = {}};
  if (width_ <= 0 || height_ <= 0) return changes;
  changes.boxes.push_back({0, 0, width_, height_});
  const std::size_t pixels = pixels_.size();
  // One run from pixel 0 over all width × height pixels: 8 header bytes, then 4 bytes a pixel.
  // Example: a 100×50 frame gives 8 + 5000 × 4 = 20008 bytes.
  changes.runs.reserve(8 + pixels * 4);
  append_u32(changes.runs, 0);
  append_u32(changes.runs, static_cast<std::uint32_t>(pixels));
  changes.runs.resize(8 + pixels * 4);
  auto* out = reinterpret_cast<unsigned char*>(changes.runs.data() + 8);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = in.row(y);
    std::memcpy(pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_, row,
                static_cast<std::size_t>(width_) * 4);
    // Each row is kept premultiplied and written converted at its place in the single run.
    write_straight_rgba(row, width_, out + static_cast<std::ptrdiff_t>(y) * width_ * 4);
  }
  return changes;
}

}  // namespace panel_host
