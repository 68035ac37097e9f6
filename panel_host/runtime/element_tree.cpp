/*
 * Flattens a gauge's element tree into a vector in depth-first drawing order. It refuses trees
 * that loop, share or repeat children, are too deep or too large, or ask for oversized string
 * buffers or scales, each with a HostError that names the element by its index in the flattened
 * order. The other functions find the root, count children, collect each kind's host variables and
 * name the kinds. The indices in error messages match the entries of the returned vector, so
 * messages and later users of the tree agree on element numbers.
 */
#include "element_tree.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "common/host_error.h"

namespace panel_host {
namespace {

// Limits against malformed trees: elements in all, nesting depth, string buffer length and needle
// scale points. The messages below spell the last two out as numbers, so the constants and the
// messages must change together.
constexpr std::size_t kMaxElements = 4096;
constexpr int kMaxDepth = 64;
constexpr std::uint32_t kMaxCharCount = 1u << 20;
constexpr std::uint32_t kMaxScalePoints = 4096;

using namespace gauge_kit;

// Depth first from `element`; `path` holds the elements from the root down to
// its parent, so that a child listed again can be told from a loop.
void visit(ElementHeader* element, int depth, int parent, std::vector<TreeEntry>& out,
           std::unordered_map<ElementHeader*, int>& seen, std::vector<ElementHeader*>& path,
           const std::string& context) {
  // Checked before the element is recorded, so a tree is refused at its 4097th element or at depth
  // 65 (the root is depth 0).
  if (depth > kMaxDepth || out.size() >= kMaxElements)
    throw HostError(context + ": element tree is deeper or larger than the host accepts");
  // An element met a second time is always refused: if it lies on the current path it is a loop,
  // otherwise it was already reached through another child list.
  if (const auto found = seen.find(element); found != seen.end()) {
    if (std::find(path.begin(), path.end(), element) != path.end())
      throw HostError(context + ": element tree contains a loop (element " + std::to_string(found->second) +
                      " is its own descendant)");
    const int first_parent = out[static_cast<std::size_t>(found->second)].parent;
    const std::string element_name = "element " + std::to_string(found->second);
    // The same parent means the element appears twice in one children list.
    if (first_parent == parent)
      throw HostError(context + ": " + element_name + " is listed twice as a child of element " +
                      std::to_string(parent));
    throw HostError(context + ": " + element_name + " is a child of two parents (element " +
                    std::to_string(first_parent) + " and element " + std::to_string(parent) + ")");
  }
  // Kinds beyond Sprite are refused before any of the casts below reads the element as a
  // particular kind.
  if (static_cast<std::uint32_t>(element->kind) > static_cast<std::uint32_t>(ElementKind::Sprite))
    throw HostError(context + ": element of unknown kind " +
                    std::to_string(static_cast<std::uint32_t>(element->kind)));
  const int index = static_cast<int>(out.size());
  // The element is recorded in `seen` before its children are visited, so a child that points back
  // to it is caught.
  seen.emplace(element, index);
  const std::string where = context + ": element " + std::to_string(index);
  if (element->kind == ElementKind::String && element_as<StringElement>(element).char_count > kMaxCharCount)
    throw HostError(where + " asks for a text buffer of more than 1048576 characters");
  // The scale point count is checked only when a scale is present.
  if (element->kind == ElementKind::Needle && element_as<NeedleElement>(element).scale != nullptr &&
      element_as<NeedleElement>(element).scale_points > kMaxScalePoints)
    throw HostError(where + " has a scale of more than 4096 points");
  out.push_back({element, depth, parent});
  if (element->children == nullptr) return;
  // `path` holds only the current ancestors: each element is pushed before its children are
  // visited and popped after them.
  path.push_back(element);
  for (ElementHeader** child = element->children; *child != nullptr; ++child)
    visit(*child, depth + 1, index, out, seen, path, context);
  path.pop_back();
}

}  // namespace

std::vector<TreeEntry> flatten_tree(ElementHeader* root, const std::string& context) {
  std::vector<TreeEntry> out;
  std::unordered_map<ElementHeader*, int> seen;
  std::vector<ElementHeader*> path;
  // A null root gives an empty tree.
  if (root != nullptr) visit(root, 0, -1, out, seen, path, context);
  return out;
}

ElementHeader* root_element(const GaugeHeader& header) {
  // The first entry of the element list is the root; a null list gives no root.
  return header.element_list == nullptr ? nullptr : header.element_list[0];
}

int child_count(const ElementHeader& element) {
  int count = 0;
  if (element.children != nullptr)
    while (element.children[count] != nullptr) ++count;
  return count;
}

// The pointers point into the element itself, so they are valid only while the element is. A
// static image, or a kind not named here, has no sources.
ElementSources element_sources(ElementHeader& element) {
  switch (element.kind) {
    case ElementKind::StaticImage:
      return {};
    case ElementKind::Needle:
      return {{&element_as<NeedleElement>(&element).source}, 1};
    case ElementKind::String: {
      auto& string = element_as<StringElement>(&element);
      return {{&string.sources[0], &string.sources[1], &string.sources[2]}, 3};
    }
    case ElementKind::Slider: {
      auto& slider = element_as<SliderElement>(&element);
      return {{&slider.x_source, &slider.y_source}, 2};
    }
    case ElementKind::Icon:
      return {{&element_as<IconElement>(&element).source}, 1};
    case ElementKind::MovingImage: {
      auto& image = element_as<MovingImageElement>(&element);
      return {{&image.x_source, &image.y_source}, 2};
    }
    case ElementKind::Sprite: {
      auto& sprite = element_as<SpriteElement>(&element);
      return {{&sprite.x_source, &sprite.y_source, &sprite.angle_source}, 3};
    }
  }
  return {};
}

const char* kind_name(ElementKind kind) {
  switch (kind) {
    case ElementKind::StaticImage:
      return "static_image";
    case ElementKind::Needle:
      return "needle";
    case ElementKind::String:
      return "string";
    case ElementKind::Slider:
      return "slider";
    case ElementKind::Icon:
      return "icon";
    case ElementKind::MovingImage:
      return "moving_image";
    case ElementKind::Sprite:
      return "sprite";
  }
  return "unknown";
}

}  // namespace panel_host
