/*
 * Validates a gauge header before the host drives it: a name, version 700 or 800, a root element,
 * then each element of the flattened tree for coordinates, room for its bitmap ids and an ended
 * failure list. Every failure throws HostError with the module path, the gauge name, the element's
 * index and its kind, so the first bad record stops the check.
 */
#include "record_checks.h"

#include <cstdlib>
#include <limits>

#include "common/host_error.h"
#include "element_tree.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

// Both axes must lie within -kMaxCoordinate ... kMaxCoordinate: (1000000, -1000000) passes,
// (1000001, 0) fails.
bool within_reach(PixelPoint point) {
  return std::llabs(point.x) <= kMaxCoordinate && std::llabs(point.y) <= kMaxCoordinate;
}

std::string point_text(PixelPoint point) {
  std::string text = "(";
  text += std::to_string(point.x);
  text += ", ";
  text += std::to_string(point.y);
  text += ")";
  return text;
}

// The numbers of one element that the host adds to or offsets from.
void check_element_numbers(const ElementHeader& element, const std::string& where) {
  if (!within_reach(element.position))
    throw HostError(where + ": position " + point_text(element.position) + " is beyond +-" +
                    std::to_string(kMaxCoordinate) + " pixels");
  if (!within_reach(element.pivot))
    throw HostError(where + ": pivot " + point_text(element.pivot) + " is beyond +-" +
                    std::to_string(kMaxCoordinate) + " pixels");
  // The highest id is INT32_MAX; moving images and sprites also use id + 1 for their window or
  // mask, so their own id must stay below it.
  constexpr std::int64_t kLastId = std::numeric_limits<std::int32_t>::max();
  if (element.kind == ElementKind::MovingImage || element.kind == ElementKind::Sprite) {
    const char* second = element.kind == ElementKind::MovingImage ? "window" : "mask";
    if (element.bitmap_id == kLastId)
      throw HostError(where + ": bitmap id " + std::to_string(element.bitmap_id) + " leaves no id for its " +
                      second + " (id + 1)");
  }
  if (element.kind == ElementKind::Icon) {
    const auto& icon = element_as<IconElement>(const_cast<ElementHeader*>(&element));
    // An icon uses ids bitmap_id ... bitmap_id + icon_count - 1, summed in 64 bits so the check
    // cannot overflow itself: id 2147483640 with 9 pictures reaches 2147483648 and is refused.
    if (icon.icon_count > 0 && std::int64_t{element.bitmap_id} + icon.icon_count - 1 > kLastId)
      throw HostError(where + ": bitmap id " + std::to_string(element.bitmap_id) + " with " +
                      std::to_string(icon.icon_count) + " pictures runs past the last bitmap id " +
                      std::to_string(kLastId));
  }
  if (element.failures != nullptr) {
    // Walks to the key-0 end record; reaching kMaxFailureRecords non-zero keys first throws
    // instead of reading on without bound.
    std::size_t count = 0;
    while (element.failures[count].key != 0)
      if (++count == kMaxFailureRecords)
        throw HostError(where + ": failure list has more than " + std::to_string(kMaxFailureRecords) +
                        " records (no end record?)");
  }
}

}  // namespace

void check_gauge_header(const std::string& module_path, const GaugeHeader& header) {
  if (header.name == nullptr) throw HostError(module_path + ": a gauge header has no name");
  const std::string context = module_path + ": gauge \"" + header.name + "\"";
  if (header.version != kHeaderVersion700 && header.version != kHeaderVersion800)
    throw HostError(context + ": header version " + std::to_string(header.version) + ", expected 700 or 800");
  if (root_element(header) == nullptr) throw HostError(context + ": has no root element");
  const std::vector<TreeEntry> tree = flatten_tree(root_element(header), context);
  for (std::size_t index = 0; index < tree.size(); ++index) {
    const ElementHeader& element = *tree[index].element;
    check_element_numbers(
        element, context + ": element " + std::to_string(index) + " (" + kind_name(element.kind) + ")");
  }
}

}  // namespace panel_host
