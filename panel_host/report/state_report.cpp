/*
 * Reports the live state of a gauge instance's elements in two ways. element_state_json and
 * instance_state_json build Json objects. state_line and the append_* writers put the same fields
 * straight into a string without building any Json. Those writers copy json_line's spacing,
 * escaping and number text. The element's kind decides which values, text, picture, angle or
 * offset appear.
 */
#include "state_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "runtime/element_tree.h"
#include "runtime/picture.h"

namespace panel_host {

using namespace gauge_kit;

// A needle, string or icon has one value, a slider or moving image has x and y, and a sprite has
// x, y and angle. A static image's value is null.
Json element_state_json(const ElementState& state, int index) {
  ElementHeader& element = state.element();
  Json out = {{"index", index}, {"kind", kind_name(element.kind)}};
  switch (element.kind) {
    case ElementKind::StaticImage:
      out["value"] = nullptr;
      break;
    case ElementKind::Needle:
    case ElementKind::String:
    case ElementKind::Icon:
      out["value"] = json_number(state.values[0]);
      break;
    case ElementKind::Slider:
    case ElementKind::MovingImage:
      out["values"] = {{"x", json_number(state.values[0])}, {"y", json_number(state.values[1])}};
      break;
    case ElementKind::Sprite:
      out["values"] = {{"x", json_number(state.values[0])},
                       {"y", json_number(state.values[1])},
                       {"angle", json_number(state.values[2])}};
      break;
  }
  out["image_flags"] = element.image_flags;
  out["hidden"] = (element.image_flags & kImageHidden) != 0;
  if (element.kind == ElementKind::String)
    out["text"] = state.text ? std::string(state.text.get(), strnlen(state.text.get(), state.text_size))
                             : std::string();
  if (element.kind == ElementKind::Icon) out["picture"] = icon_picture(state);
  // Where the host draws it.
  if (element.kind == ElementKind::Needle || element.kind == ElementKind::Sprite)
    out["angle"] = json_number(state.placement.angle);
  if (element.kind == ElementKind::Slider || element.kind == ElementKind::MovingImage)
    out["offset"] = {json_number(state.placement.dx), json_number(state.placement.dy)};
  return out;
}

namespace {

// Text as json_line writes it: plain printable ASCII as it is, anything
// that needs escaping or replacing through nlohmann's own dump.
void append_string(std::string& out, std::string_view text) {
  // Printable ASCII other than quote and backslash needs no escaping and is copied as it is.
  // Anything else goes through dump with the replace handler, so bad UTF-8 is replaced instead of
  // throwing.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  // 24 characters hold any 64-bit integer: at most 20 digits and a sign.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// As json_number and nlohmann's dump: "nan", "inf", "-inf" as strings, other
// numbers in nlohmann's shortest form (1.0, 1e+16, -0.0).
void append_number(std::string& out, double value) {
  // JSON has no number for NaN or infinity, so they are written as quoted strings, as json_number
  // does.
  if (std::isnan(value)) {
    out += "\"nan\"";
  } else if (std::isinf(value)) {
    out += value > 0 ? "\"inf\"" : "\"-inf\"";
  } else {
    char digits[64];
    // nlohmann's own formatter, so that the text is the one its dump writes.
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(end - digits));
  }
}

void append_key(std::string& out, const char* key) {
  // The separator comes first, so this is used only after at least one member has been written.
  out += ", \"";
  out += key;
  out += "\": ";
}

}  // namespace

// Appends one element's object with the same fields, per kind, as element_state_json.
void append_element_state(std::string& out, const ElementState& state, int index) {
  const ElementHeader& element = state.element();
  out += "{\"index\": ";
  append_integer(out, index);
  out += ", \"kind\": ";
  append_string(out, kind_name(element.kind));
  switch (element.kind) {
    case ElementKind::StaticImage:
      out += ", \"value\": null";
      break;
    case ElementKind::Needle:
    case ElementKind::String:
    case ElementKind::Icon:
      append_key(out, "value");
      append_number(out, state.values[0]);
      break;
    case ElementKind::Slider:
    case ElementKind::MovingImage:
    case ElementKind::Sprite:
      out += ", \"values\": {\"x\": ";
      append_number(out, state.values[0]);
      out += ", \"y\": ";
      append_number(out, state.values[1]);
      // A sprite shares the slider branch and adds its angle as the third value.
      if (element.kind == ElementKind::Sprite) {
        out += ", \"angle\": ";
        append_number(out, state.values[2]);
      }
      out += '}';
      break;
  }
  append_key(out, "image_flags");
  append_integer(out, element.image_flags);
  // Hidden exactly when the kImageHidden bit of image_flags is set.
  out += (element.image_flags & kImageHidden) != 0 ? ", \"hidden\": true" : ", \"hidden\": false";
  if (element.kind == ElementKind::String) {
    append_key(out, "text");
    append_string(out, state.text
                           ? std::string_view(state.text.get(), strnlen(state.text.get(), state.text_size))
                           : std::string_view());
  }
  if (element.kind == ElementKind::Icon) {
    append_key(out, "picture");
    append_integer(out, icon_picture(state));
  }
  if (element.kind == ElementKind::Needle || element.kind == ElementKind::Sprite) {
    append_key(out, "angle");
    append_number(out, state.placement.angle);
  }
  if (element.kind == ElementKind::Slider || element.kind == ElementKind::MovingImage) {
    out += ", \"offset\": [";
    append_number(out, state.placement.dx);
    out += ", ";
    append_number(out, state.placement.dy);
    out += ']';
  }
  out += '}';
}

void append_instance_state(std::string& out, const GaugeInstance& instance) {
  out += '[';
  int index = 0;
  for (const ElementState& state : instance.elements()) {
    // Elements are separated by ", " and numbered from 0 in the order elements() gives.
    if (index != 0) out += ", ";
    append_element_state(out, state, index++);
  }
  out += ']';
}

std::string state_line(std::string_view event, int number, const GaugeInstance& instance) {
  std::string out;
  // Reserving 64 bytes plus 160 per element is only a size guess. A longer line simply grows the
  // string.
  out.reserve(64 + 160 * instance.elements().size());
  out += "{\"event\": ";
  append_string(out, event);
  out += ", \"instance\": ";
  append_integer(out, number);
  out += ", \"elements\": ";
  append_instance_state(out, instance);
  out += '}';
  return out;
}

// The Json counterpart of append_instance_state, numbering elements the same way.
Json instance_state_json(const GaugeInstance& instance) {
  Json elements = Json::array();
  int index = 0;
  for (const ElementState& state : instance.elements())
    elements.push_back(element_state_json(state, index++));
  return elements;
}

}  // namespace panel_host
