/*
 * Reads a gauge's mouse rectangle list as parents nesting children. mouse_regions places each
 * parent and child in gauge pixels using a stack of open parents. hit_test runs over that layout
 * in list order to pick the tooltip and the child under a point. Reading stops at the end-of-list
 * record or after kMaxMouseRects records; end-of-parent and tooltip text records make no region of
 * their own.
 */
#include "mouse_regions.h"

namespace panel_host {

using gauge_kit::MouseRect;
using gauge_kit::MouseRectKind;

int mouse_rect_count(const MouseRect* list) {
  if (list == nullptr) return 0;
  int count = 0;
  while (count < kMaxMouseRects && list[count].kind != MouseRectKind::EndOfList) ++count;
  // The end record is counted too: three rectangles then EndOfList gives 4, and a list with no end
  // within 4096 records gives 4096.
  return count < kMaxMouseRects ? count + 1 : count;
}

std::vector<MouseRegion> mouse_regions(const MouseRect* list, int gauge_width, int gauge_height) {
  std::vector<MouseRegion> regions;
  if (list == nullptr) return regions;
  const RegionBox gauge{0, 0, gauge_width, gauge_height};
  // Each Parent record pushes onto this stack and EndOfParent pops it; an unmatched EndOfParent is
  // ignored.
  std::vector<int> open;  // indices of the open parents' regions
  for (int i = 0; i < kMaxMouseRects && list[i].kind != MouseRectKind::EndOfList; ++i) {
    const MouseRect& rect = list[i];
    const int parent = open.empty() ? -1 : open.back();
    // Offsets are relative to the innermost open parent's box: a parent at (10, 10) holding a
    // child at (5, 5) puts the child at (15, 15).
    const RegionBox origin = open.empty() ? gauge : regions[static_cast<std::size_t>(parent)].box;
    switch (rect.kind) {
      case MouseRectKind::Parent: {
        // An all-zero box takes the origin whole: the gauge at top level, or the enclosing
        // parent's box.
        const bool whole = rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0;
        const MouseRegion region{
            .record = i,
            .kind = rect.kind,
            .parent = parent,
            .depth = static_cast<int>(open.size()) + 1,
            .box = whole ? origin : RegionBox{origin.x + rect.x, origin.y + rect.y, rect.width, rect.height},
            .cursor = rect.cursor,
            .tooltip_id = rect.tooltip_id,
        };
        // The index is taken before push_back, so it equals the new region's own index.
        open.push_back(static_cast<int>(regions.size()));
        regions.push_back(region);
        break;
      }
      case MouseRectKind::TooltipText:
        // The text of the innermost open parent; its first text counts.
        if (parent >= 0 && !regions[static_cast<std::size_t>(parent)].has_tooltip_text) {
          regions[static_cast<std::size_t>(parent)].has_tooltip_text = true;
          regions[static_cast<std::size_t>(parent)].tooltip_text = rect.target.tooltip_text;
        }
        break;
      case MouseRectKind::Child:
        regions.push_back({.record = i,
                           .kind = rect.kind,
                           .parent = parent,
                           .depth = static_cast<int>(open.size()),
                           .box = {origin.x + rect.x, origin.y + rect.y, rect.width, rect.height},
                           .cursor = rect.cursor,
                           .tooltip_id = rect.tooltip_id,
                           .mouse_flags = rect.mouse_flags,
                           .key_event = rect.key_event,
                           .callback = rect.target.callback != nullptr});
        break;
      case MouseRectKind::EndOfParent:
        if (!open.empty()) open.pop_back();
        break;
      case MouseRectKind::EndOfList:
        break;
    }
  }
  return regions;
}

MouseHit hit_test(const MouseRect* list, int gauge_width, int gauge_height, int x, int y,
                  std::uint32_t event) {
  MouseHit hit;
  const std::vector<MouseRegion> regions = mouse_regions(list, gauge_width, gauge_height);
  // Whether the point lies in each region and every parent around it.
  std::vector<bool> inside(regions.size(), false);
  int hit_depth = -1;
  int tooltip_depth = -1;
  int text_depth = -1;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const MouseRegion& region = regions[i];
    // Parents precede the regions inside them in list order, so inside[] for the parent is already
    // settled. A child with no open parent is never inside and never takes a hit.
    const bool parent_inside = region.parent >= 0 && inside[static_cast<std::size_t>(region.parent)];
    if (region.kind == MouseRectKind::Parent) {
      // A nested parent counts only when the point also lies in every parent around it.
      inside[i] = region.box.contains(x, y) && (region.parent < 0 || parent_inside);
      if (!inside[i]) continue;
      // The innermost parent's tooltip wins; among siblings, the first.
      if (region.tooltip_id != 0 && region.depth > tooltip_depth) {
        hit.tooltip_id = region.tooltip_id;
        tooltip_depth = region.depth;
      }
      if (region.has_tooltip_text && region.depth > text_depth) {
        hit.tooltip_text = region.tooltip_text;
        text_depth = region.depth;
      }
      continue;
    }
    // A child acts inside its parent, on the events its flags name; the
    // innermost match wins, among siblings the first in list order.
    if (!parent_inside || (region.mouse_flags & event) != event) continue;
    if (region.box.contains(x, y) && region.depth > hit_depth) {
      hit.rect = region.record;
      hit.cursor = region.cursor;
      hit_depth = region.depth;
    }
  }
  return hit;
}

}  // namespace panel_host
