// Where the host places a gauge's scale points and mouse regions, as JSON:
// the one writer of each, for `inspect` and for serve's /api/session.
#pragma once

#include <vector>

#include "common/json_text.h"
#include "runtime/mouse_regions.h"
#include "runtime/placement.h"

namespace panel_host {

// [{"value": V, "x": X, "y": Y, "angle": A | null}, ...] in table order.
Json scale_points_json(const std::vector<ScalePoint>& points);

// [{"record": I, "kind": "parent" | "child", "parent": I | null, "box": [x, y, w, h], "cursor": C,
//   "tooltip_id": T, "tooltip_text": S | null, "mouse_flags": F, "key_event": K, "callback": B}, ...]
Json mouse_regions_json(const std::vector<MouseRegion>& regions);

}  // namespace panel_host
