/*
 * Describes a loaded module's gauge records as Json for `inspect`. module_json gathers every
 * gauge, or the one named. gauge_json flattens that gauge's element tree and mouse rectangle
 * table. element_json writes the fields every element has, and add_kind_fields adds those of the
 * element's kind. Bitmap sizes are looked up in the module's library and written as null when an
 * id has no bitmap. inspect_text then prints the module object with one top-level member per line.
 */
#include "inspect_report.h"

#include <algorithm>
#include <cstring>

#include "placement_json.h"
#include "runtime/bitmap_check.h"
#include "runtime/bitmap_info.h"
#include "runtime/element_tree.h"
#include "runtime/mouse_regions.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

Json size_json(const LoadedModule& module, std::int32_t id) {
  // [width, height] of the bitmap with this id, or null when bitmap_size finds none.
  const auto size = bitmap_size(module.library(), id);
  if (!size) return nullptr;
  return Json::array({size->width, size->height});
}

Json point_json(PixelPoint point) {
  return Json::array({point.x, point.y});
}

Json failures_json(const FailureRecord* failures) {
  // The table ends at a record whose key is 0. A null pointer gives null, while a table whose
  // first key is 0 gives an empty list.
  if (failures == nullptr) return nullptr;
  Json list = Json::array();
  for (const FailureRecord* record = failures; record->key != 0; ++record)
    list.push_back({record->key, record->action});
  return list;
}

Json scale_json(const NeedleElement& needle) {
  // Null when the needle has no scale table. Otherwise the table is read and written in the shared
  // scale-points form.
  if (needle.scale == nullptr) return nullptr;
  return scale_points_json(read_needle_scale(needle));
}

void add_kind_fields(const LoadedModule& module, ElementHeader& element, Json& out) {
  // Adds the fields of the element's own kind to `out`. A static image has none.
  switch (element.kind) {
    case ElementKind::StaticImage:
      break;
    case ElementKind::Needle: {
      const auto& needle = element_as<NeedleElement>(&element);
      out["source"] = needle.source.id;
      out["scale"] = scale_json(needle);
      out["max_degrees_per_tick"] = needle.max_degrees_per_tick;
      out["callback"] = needle.callback != nullptr;
      break;
    }
    case ElementKind::String: {
      const auto& string = element_as<StringElement>(&element);
      out["sources"] = {string.sources[0].id, string.sources[1].id, string.sources[2].id};
      out["box"] = {string.box_width, string.box_height};
      out["fore_colour"] = string.fore_colour;
      out["back_colour"] = string.back_colour;
      out["highlight_colour"] = string.highlight_colour;
      // font_face is a fixed array that may lack a terminator, so strnlen keeps the read within
      // its size.
      out["font"] = std::string(string.font_face, strnlen(string.font_face, sizeof string.font_face));
      out["font_weight"] = string.font_weight;
      out["charset"] = string.charset;
      out["format_flags"] = string.format_flags;
      out["char_count"] = string.char_count;
      out["callback"] = string.callback != nullptr;
      break;
    }
    case ElementKind::Slider: {
      const auto& slider = element_as<SliderElement>(&element);
      out["x"] = {{"source", slider.x_source.id},
                  {"scale", json_number(slider.x_scale)},
                  {"callback", slider.x_callback != nullptr}};
      out["y"] = {{"source", slider.y_source.id},
                  {"scale", json_number(slider.y_scale)},
                  {"callback", slider.y_callback != nullptr}};
      break;
    }
    case ElementKind::Icon: {
      const auto& icon = element_as<IconElement>(&element);
      out["source"] = icon.source.id;
      out["switch_type"] = icon.switch_type;
      out["count"] = icon.icon_count;
      out["scale"] = json_number(icon.scale);
      out["offset"] = icon.offset;
      out["callback"] = icon.callback != nullptr;
      break;
    }
    case ElementKind::MovingImage: {
      const auto& image = element_as<MovingImageElement>(&element);
      out["x"] = {{"source", image.x_source.id},
                  {"min", json_number(image.x_min)},
                  {"max", json_number(image.x_max)},
                  {"callback", image.x_callback != nullptr}};
      out["y"] = {{"source", image.y_source.id},
                  {"min", json_number(image.y_min)},
                  {"max", json_number(image.y_max)},
                  {"callback", image.y_callback != nullptr}};
      // A moving image also uses the bitmap after its own, id bitmap_id + 1, reported here with
      // its size.
      out["window_bitmap"] = element.bitmap_id + 1;
      out["window_size"] = size_json(module, element.bitmap_id + 1);
      break;
    }
    case ElementKind::Sprite: {
      const auto& sprite = element_as<SpriteElement>(&element);
      out["x"] = {{"source", sprite.x_source.id},
                  {"scale", json_number(sprite.x_scale)},
                  {"callback", sprite.x_callback != nullptr}};
      out["y"] = {{"source", sprite.y_source.id},
                  {"scale", json_number(sprite.y_scale)},
                  {"callback", sprite.y_callback != nullptr}};
      out["angle"] = {{"source", sprite.angle_source.id},
                      {"scale", json_number(sprite.angle_scale)},
                      {"callback", sprite.angle_callback != nullptr}};
      out["texture_scale"] = {json_number(sprite.texture_scale_x), json_number(sprite.texture_scale_y)};
      // A sprite likewise uses bitmap bitmap_id + 1, reported here as its mask.
      out["mask_bitmap"] = element.bitmap_id + 1;
      out["mask_size"] = size_json(module, element.bitmap_id + 1);
      break;
    }
  }
}

Json rect_json(const MouseRect& rect) {
  // For a tooltip-text rectangle, `target` holds text instead of a callback. So callback is false
  // for it, and tooltip_text is filled only for that kind with a non-null pointer.
  const bool text = rect.kind == MouseRectKind::TooltipText;
  return {{"kind", static_cast<std::uint32_t>(rect.kind)},
          {"box", {rect.x, rect.y, rect.width, rect.height}},
          {"cursor", rect.cursor},
          {"tooltip_id", rect.tooltip_id},
          {"mouse_flags", rect.mouse_flags},
          {"key_event", rect.key_event},
          {"callback", !text && rect.target.callback != nullptr},
          {"tooltip_text",
           text && rect.target.tooltip_text != nullptr ? Json(rect.target.tooltip_text) : Json(nullptr)}};
}

}  // namespace

Json element_json(const LoadedModule& module, ElementHeader& element, int index, int depth) {
  Json out = {{"index", index},
              {"depth", depth},
              {"kind", kind_name(element.kind)},
              {"bitmap", element.bitmap_id},
              {"bitmap_size",
               element.kind == ElementKind::String ? Json(nullptr) : size_json(module, element.bitmap_id)},
              {"position", point_json(element.position)},
              {"pivot", point_json(element.pivot)},
              {"image_flags", element.image_flags},
              {"special_flags", element.special_flags},
              {"failures", failures_json(element.failures)},
              {"children", child_count(element)}};
  add_kind_fields(module, element, out);
  return out;
}

Json gauge_json(const LoadedModule& module, GaugeHeader& gauge) {
  // `routines` counts the non-null routines among seven: install, generate and these five. For
  // example, only query and draw set gives 2.
  const LifecycleRoutine plain[] = {gauge.query, gauge.initialise, gauge.update, gauge.draw, gauge.kill};
  int routines = (gauge.install != nullptr) + (gauge.generate != nullptr);
  for (LifecycleRoutine routine : plain) routines += routine != nullptr;
  ElementHeader* root = root_element(gauge);
  Json elements = Json::array();
  int index = 0;
  // Elements are numbered from 0 in flatten_tree's order, and each keeps its depth in the tree.
  for (const TreeEntry& entry : flatten_tree(root, module.path()))
    elements.push_back(element_json(module, *entry.element, index++, entry.depth));
  Json mouse = Json::array();
  // mouse_rect_count gives how many records of the table are written.
  const int count = mouse_rect_count(gauge.mouse_rects);
  for (int i = 0; i < count; ++i) mouse.push_back(rect_json(gauge.mouse_rects[i]));
  return {{"name", gauge.name},
          {"header_version", gauge.version},
          {"default_width_mm", gauge.default_width_mm},
          {"default_height_mm", gauge.default_height_mm},
          {"routines", routines},
          {"service_callback", gauge.service_callback != nullptr},
          {"size", size_json(module, root->bitmap_id)},
          {"elements", elements},
          {"mouse", mouse}};
}

Json module_json(const LoadedModule& module, const std::string& gauge_name) {
  Json gauges = Json::array();
  // An empty name lists every gauge of the module. Otherwise only the gauge module.gauge returns
  // for that name is listed.
  if (gauge_name.empty()) {
    for (GaugeHeader* gauge : module.gauges()) gauges.push_back(gauge_json(module, *gauge));
  } else {
    gauges.push_back(gauge_json(module, module.gauge(gauge_name)));
  }
  const ImportTable& imports = module.import_table();
  std::vector<std::int32_t> bitmaps = carried_bitmaps(module);
  // Sorting makes the list independent of the order carried_bitmaps returns.
  std::sort(bitmaps.begin(), bitmaps.end());
  return {{"file", module.path()},
          {"bitmaps", bitmaps},
          {"linkage",
           {{"module_id", module.linkage().module_id},
            {"flags", module.linkage().flags},
            {"status", module.linkage().status},
            {"version", module.linkage().version}}},
          {"import_table",
           {{imports.host_services.id, imports.host_services.table != nullptr},
            {imports.end.id, imports.end.table != nullptr}}},
          {"gauges", gauges}};
}

std::string inspect_text(const Json& module) {
  std::string out = "{";
  bool first = true;
  // Each key is escaped through dump. Each member is written by json_line and separated by ",\n ",
  // giving lines like {"file": ...,\n "bitmaps": [...]}.
  for (const auto& [key, member] : module.items()) {
    if (!first) out += ",\n ";
    first = false;
    out += Json(key).dump() + ": " + json_line(member);
  }
  return out + "}";
}

}  // namespace panel_host
