/*
 * Builds the load-time warnings for a module's mouse regions. Each gauge that has a root element
 * with a sized bitmap gets its regions laid out on that size. Each region's box is checked first
 * against the whole gauge and, only when that holds, against its parent's box, so a region gets at
 * most one warning.
 */
#include "mouse_check.h"

#include "bitmap_info.h"
#include "element_tree.h"
#include "mouse_regions.h"

namespace panel_host {
namespace {

using gauge_kit::MouseRectKind;

// Example: x 10, y 20, width 30, height 40 gives "10, 20, 30 x 40".
std::string box_text(const RegionBox& box) {
  return std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.width) + " x " +
         std::to_string(box.height);
}

}  // namespace

std::vector<std::string> mouse_region_warnings(const LoadedModule& module) {
  std::vector<std::string> warnings;
  for (gauge_kit::GaugeHeader* gauge : module.gauges()) {
    const gauge_kit::ElementHeader* root = root_element(*gauge);
    if (root == nullptr) continue;
    const std::optional<BitmapSize> size = bitmap_size(module.library(), root->bitmap_id);
    if (!size) continue;
    const RegionBox whole{0, 0, size->width, size->height};
    const std::vector<MouseRegion> regions = mouse_regions(gauge->mouse_rects, size->width, size->height);
    for (const MouseRegion& region : regions) {
      const bool child = region.kind == MouseRectKind::Child;
      const std::string named = "gauge \"" + std::string(gauge->name) + "\" mouse record " +
                                std::to_string(region.record) + " (" + (child ? "child" : "parent") +
                                " region at " + box_text(region.box) + ")";
      if (!whole.encloses(region.box)) {
        warnings.push_back(named + " reaches outside the gauge's " + std::to_string(size->width) + " x " +
                           std::to_string(size->height) + " pixels; the part outside takes no clicks");
      } else if (region.parent >= 0 &&
                 !regions[static_cast<std::size_t>(region.parent)].box.encloses(region.box)) {
        // region.parent is an index into the same regions vector, and it is -1 for top-level
        // regions, which are checked only against the gauge.
        const MouseRegion& parent = regions[static_cast<std::size_t>(region.parent)];
        warnings.push_back(named + " reaches outside its parent, record " + std::to_string(parent.record) +
                           " at " + box_text(parent.box) + "; the part outside takes no clicks");
      }
    }
  }
  return warnings;
}

}  // namespace panel_host
