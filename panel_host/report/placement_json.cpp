/*
 * Writes a gauge's scale points and mouse regions as JSON arrays, one object per entry, in the
 * order the vectors hold them. The shape is the one given in the header.
 */
#include "placement_json.h"

namespace panel_host {

Json scale_points_json(const std::vector<ScalePoint>& points) {
  Json list = Json::array();
  for (const ScalePoint& point : points)
    list.push_back({{"value", json_number(point.value)},
                    {"x", point.x},
                    {"y", point.y},
                    {"angle", point.angle ? json_number(*point.angle) : Json(nullptr)}});
  return list;
}

Json mouse_regions_json(const std::vector<MouseRegion>& regions) {
  Json list = Json::array();
  for (const MouseRegion& region : regions) {
    const bool child = region.kind == gauge_kit::MouseRectKind::Child;
    list.push_back(
        {{"record", region.record},
         {"kind", child ? "child" : "parent"},
         {"parent",
          region.parent >= 0 ? Json(regions[static_cast<std::size_t>(region.parent)].record) : Json()},
         {"box", {region.box.x, region.box.y, region.box.width, region.box.height}},
         {"cursor", region.cursor},
         {"tooltip_id", region.tooltip_id},
         {"tooltip_text", region.tooltip_text != nullptr ? Json(region.tooltip_text) : Json()},
         {"mouse_flags", region.mouse_flags},
         {"key_event", region.key_event},
         {"callback", region.callback}});
  }
  return list;
}

}  // namespace panel_host
