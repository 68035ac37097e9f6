// Matching a gauge pixel against a gauge's mouse rectangle list: parent
// regions (all-zero box: the whole gauge), nested parents, children whose
// boxes are relative to their innermost open parent and who act only on the
// mouse events their flags name, tooltip text records.
#pragma once

#include <cstdint>
#include <vector>

#include "gauge_kit/records.h"

namespace panel_host {

struct MouseHit {
  int rect = -1;  // index of the innermost matching child record, or -1
  std::int32_t cursor = -1;
  std::uint32_t tooltip_id = 0;
  const char* tooltip_text = nullptr;
};

// Records past this many are not read: a list must end before it.
inline constexpr int kMaxMouseRects = 4096;

// Number of records up to and including the end-of-list record.
int mouse_rect_count(const gauge_kit::MouseRect* list);

// A box in gauge pixels; 64 bits, as nested boxes add up their records'
// 32-bit offsets.
struct RegionBox {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
  bool contains(std::int64_t px, std::int64_t py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool encloses(const RegionBox& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
           inner.y + inner.height <= y + height;
  }
};

// A parent or child region of a mouse list where the host places it: its
// box in gauge pixels and what it does.
struct MouseRegion {
  int record = 0;  // its index in the list
  gauge_kit::MouseRectKind kind = gauge_kit::MouseRectKind::Parent;
  int parent = -1;  // the innermost open parent, as an index into the regions; -1: none
  int depth = 0;    // how many parents enclose it (a parent counts itself)
  RegionBox box;
  std::int32_t cursor = -1;
  std::uint32_t tooltip_id = 0;
  bool has_tooltip_text = false;       // a parent followed by a tooltip text record
  const char* tooltip_text = nullptr;  // that record's text (its first, when several)
  std::uint32_t mouse_flags = 0;
  std::uint32_t key_event = 0;
  bool callback = false;
};

// The parent and child regions of `list` in list order, placed on a gauge of
// the given size.
std::vector<MouseRegion> mouse_regions(const gauge_kit::MouseRect* list, int gauge_width, int gauge_height);

// The mouse event of a click or a held button: the left button.
inline constexpr std::uint32_t kLeftButtonEvent = gauge_kit::kMouseLeftSingle;

// Matches the point (x, y). With `event` 0 (the pointer only, as for a hover)
// every child region under the point counts; otherwise only children whose
// mouse flags include every bit of `event` do, and the innermost of those
// takes it: a region that ignores the event lets the one around it act.
MouseHit hit_test(const gauge_kit::MouseRect* list, int gauge_width, int gauge_height, int x, int y,
                  std::uint32_t event = 0);

}  // namespace panel_host
