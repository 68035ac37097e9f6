// Matching a gauge pixel against a gauge's mouse rectangle list: parent
// regions (all-zero box: the whole gauge), nested parents, children whose
// boxes are relative to their innermost open parent and who act only on the
// mouse events their flags name, tooltip text records.
#pragma once

#include <cstdint>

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

// The mouse event of a click or a held button: the left button.
inline constexpr std::uint32_t kLeftButtonEvent = gauge_kit::kMouseLeftSingle;

// Matches the point (x, y). With `event` 0 (the pointer only, as for a hover)
// every child region under the point counts; otherwise only children whose
// mouse flags include every bit of `event` do, and the innermost of those
// takes it: a region that ignores the event lets the one around it act.
MouseHit hit_test(const gauge_kit::MouseRect* list, int gauge_width, int gauge_height, int x, int y,
                  std::uint32_t event = 0);

}  // namespace panel_host
