#include "bitmap_check.h"

#include <algorithm>
#include <map>

#include "common/host_error.h"
#include "element_tree.h"
#include "gauge_kit/bitmap_directory.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

// An icon with more pictures than this is reported as such, not walked.
constexpr std::uint32_t kMostIconPictures = 1024;

struct NamedBitmap {
  std::int32_t id;
  const char* role;  // "" for an element's only bitmap
};

// The bitmaps an element uses: its own, an icon's further pictures, a moving
// image's window and a sprite's mask (the ids after its own).
std::vector<NamedBitmap> bitmaps_named_by(ElementHeader& element) {
  const std::int32_t id = element.bitmap_id;
  const auto next = [id](std::uint32_t step) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(id) + step);
  };
  switch (element.kind) {
    case ElementKind::String:
      return {};
    case ElementKind::Icon: {
      std::vector<NamedBitmap> pictures;
      const std::uint32_t count = std::min(element_as<IconElement>(&element).icon_count, kMostIconPictures);
      for (std::uint32_t i = 0; i < count; ++i) pictures.push_back({next(i), "picture"});
      return pictures;
    }
    case ElementKind::MovingImage:
      return {{id, "strip"}, {next(1), "window"}};
    case ElementKind::Sprite:
      return {{id, "texture"}, {next(1), "mask"}};
    default:
      return {{id, ""}};
  }
}

}  // namespace

std::vector<std::int32_t> carried_bitmaps(const LoadedModule& module) {
  std::vector<std::int32_t> ids(gauge_platform::list_bitmaps(module.library(), nullptr, 0));
  ids.resize(gauge_platform::list_bitmaps(module.library(), ids.data(), ids.size()));
  return ids;
}

std::vector<std::string> bitmap_warnings(const LoadedModule& module) {
  const std::vector<std::int32_t> carried = carried_bitmaps(module);
  if (carried.empty())
    return {
        "carries no bitmaps, so nothing is drawn and clicks find no gauge (a Linux module exports them as " +
        std::string(kBitmapDirectorySymbol) + "; gauge_kit_add_module builds it so)"};
  // Each missing id once, with the first element that names it.
  std::map<std::int32_t, std::string> missing;
  for (GaugeHeader* gauge : module.gauges()) {
    std::vector<TreeEntry> tree;
    try {
      tree = flatten_tree(root_element(*gauge), module.path());
    } catch (const HostError&) {
      continue;  // a broken tree is reported where the gauge is used
    }
    for (std::size_t index = 0; index < tree.size(); ++index) {
      ElementHeader& element = *tree[index].element;
      for (const NamedBitmap& bitmap : bitmaps_named_by(element)) {
        if (std::find(carried.begin(), carried.end(), bitmap.id) != carried.end() ||
            missing.contains(bitmap.id))
          continue;
        missing[bitmap.id] = "gauge \"" + std::string(gauge->name) + "\" element " + std::to_string(index) +
                             " (" + kind_name(element.kind) + ") names " + bitmap.role +
                             (*bitmap.role != '\0' ? " " : "") + "bitmap " + std::to_string(bitmap.id) +
                             ", which the module does not carry";
      }
    }
  }
  std::vector<std::string> warnings;
  for (auto& [id, text] : missing) warnings.push_back(std::move(text));
  return warnings;
}

}  // namespace panel_host
