/*
 * Reads one gauge's header from a loaded module, flattens its element tree into drawing order and
 * keeps the boxes of its child mouse regions. Artists use it to find the element that draws a
 * given bitmap and to read a needle's dial, so their drawings line up with what the gauge does.
 */
#include "gauge_records.h"

#include <stdexcept>

#include "runtime/mouse_regions.h"

namespace artwork {

using namespace gauge_kit;

GaugeRecords::GaugeRecords(const panel_host::LoadedModule& module, const std::string& gauge)
    : header_(&module.gauge(gauge)) {
  elements_ = panel_host::flatten_tree(panel_host::root_element(*header_), gauge);
  // Placed as the host places them; a child's box does not depend on the
  // gauge's size, which the artwork is drawn to make.
  for (const panel_host::MouseRegion& region : panel_host::mouse_regions(header_->mouse_rects, 0, 0))
    if (region.kind == MouseRectKind::Child)
      children_.push_back({static_cast<int>(region.box.x), static_cast<int>(region.box.y),
                           static_cast<int>(region.box.width), static_cast<int>(region.box.height)});
}

ElementHeader& GaugeRecords::element(std::int32_t bitmap_id) const {
  for (const auto& entry : elements_)
    if (entry.element->bitmap_id == bitmap_id) return *entry.element;
  // This second pass runs only when no element has the exact id, so an exact match always wins.
  // For id 12, an element drawing 12 is returned before one drawing 11.
  for (const auto& entry : elements_)
    if (entry.element->bitmap_id == bitmap_id - 1) return *entry.element;
  throw std::runtime_error(std::string(header_->name) + ": no element draws bitmap " +
                           std::to_string(bitmap_id));
}

panel_host::Dial GaugeRecords::dial(std::int32_t needle_bitmap_id) const {
  ElementHeader& needle = element(needle_bitmap_id);
  // The element found for the id is read as a needle record, so callers must pass a needle's
  // bitmap id.
  const auto& record = element_as<NeedleElement>(&needle);
  return panel_host::Dial(record.scale, record.scale_points, needle.position);
}

}  // namespace artwork
