/*
 * Keeps a copy of the last frame's bytes and diffs each new frame against it, tile by tile. take
 * walks the tile rows from top to bottom, finds the 32-pixel tiles that differ, and copies them
 * into the saved bytes so the copy becomes the new frame. It joins neighbouring changed tiles in a
 * row into runs, and extends a region from the row above when a run has the same x and width.
 * last_frame_surface wraps the saved bytes as a surface.
 */
#include "frame_regions.h"

#include <algorithm>
#include <cstring>

namespace panel_host {
namespace {

struct Run {
  int first_tile, last_tile;  // [first, last)
};

}  // namespace

std::vector<FrameRegion> FrameRegions::take(cairo_surface_t* frame) {
  // Flushing makes pending drawing visible in the data before it is read.
  cairo_surface_flush(frame);
  const int width = cairo_image_surface_get_width(frame);
  const int height = cairo_image_surface_get_height(frame);
  const int stride = cairo_image_surface_get_stride(frame);
  const unsigned char* data = cairo_image_surface_get_data(frame);
  const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  // With no saved frame, or a change of size or stride, offsets no longer line up, so the frame is
  // copied whole and reported as one region.
  if (pixels_.empty() || width != width_ || height != height_ || stride != stride_) {
    width_ = width;
    height_ = height;
    stride_ = stride;
    pixels_.assign(data, data + bytes);
    return {{0, 0, width, height}};
  }
  std::vector<FrameRegion> regions;
  std::vector<FrameRegion> open;  // regions that reach the row above
  // Example: a width of 100 gives 4 columns, the last only 4 pixels wide.
  const int columns = (width + kFrameTile - 1) / kFrameTile;
  for (int top = 0; top < height; top += kFrameTile) {
    const int rows = std::min(kFrameTile, height - top);
    std::vector<Run> runs;
    for (int column = 0; column < columns; ++column) {
      const int left = column * kFrameTile;
      // ARGB32 uses 4 bytes per pixel, and the last column may be narrower than a tile.
      const auto row_bytes = static_cast<std::size_t>(std::min(kFrameTile, width - left)) * 4;
      bool changed = false;
      // Stops at the first differing pixel row of the tile.
      for (int y = top; y < top + rows && !changed; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                               static_cast<std::size_t>(left) * 4;
        changed = std::memcmp(data + at, pixels_.data() + at, row_bytes) != 0;
      }
      if (!changed) continue;
      // Only changed tiles are copied, since unchanged ones already match the saved bytes.
      for (int y = top; y < top + rows; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                               static_cast<std::size_t>(left) * 4;
        std::memcpy(pixels_.data() + at, data + at, row_bytes);
      }
      // A changed tile right after the current run extends it; otherwise it starts a new run.
      if (!runs.empty() && runs.back().last_tile == column)
        ++runs.back().last_tile;
      else
        runs.push_back({column, column + 1});
    }
    std::vector<FrameRegion> next_open;
    for (const Run& run : runs) {
      const int x = run.first_tile * kFrameTile;
      // Example: width 100 and tiles [2, 4) give x 64 and width min(128, 100) - 64 = 36.
      const int run_width = std::min(run.last_tile * kFrameTile, width) - x;
      // Only an exact match of x and width extends a region. A shifted or wider run starts a new
      // region, and the one above is closed.
      const auto above = std::find_if(open.begin(), open.end(), [&](const FrameRegion& region) {
        return region.x == x && region.width == run_width;
      });
      if (above != open.end()) {
        FrameRegion grown = *above;
        grown.height += rows;
        open.erase(above);
        next_open.push_back(grown);
      } else {
        next_open.push_back({x, top, run_width, rows});
      }
    }
    // Regions from the row above that no run continued end here.
    regions.insert(regions.end(), open.begin(), open.end());
    open = std::move(next_open);
  }
  // Regions still open after the last tile row.
  regions.insert(regions.end(), open.begin(), open.end());
  return regions;
}

cairo_surface_t* FrameRegions::last_frame_surface() {
  // Cairo does not copy the bytes: the surface reads pixels_ in place, and the caller holds the
  // returned surface reference.
  return cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, width_, height_, stride_);
}

}  // namespace panel_host
