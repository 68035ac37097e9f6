/*
 * Parses FlightGear property-listener messages into PropertyUpdate values and builds the JSON
 * commands the feed sends back. read_property_update checks the object's shape and hands its
 * "value" to value_of, which accepts booleans, finite numbers and numeric strings. Every refusal
 * comes back as text, with the message quoted through shown. flightgear_path normalizes property
 * names so they compare equal to the paths FlightGear reports.
 */
#include "property_messages.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace panel_host::feeds {
namespace {

using Json = nlohmann::json;

// FlightGear's updates are flat; anything deeper is not built.
constexpr int kDeepest = 3;
constexpr std::size_t kShownLength = 60;

// Quotes at most 60 characters, with control and non-ASCII bytes turned into '?' and "..." added
// when cut short.
std::string shown(std::string_view message) {
  std::string text(message.substr(0, kShownLength));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return "'" + text + (message.size() > kShownLength ? "...'" : "'");
}

std::variant<PropertyValue, std::string> value_of(const Json& value, const std::string& path) {
  if (value.is_boolean()) return PropertyValue(value.get<bool>());
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return fmt::format("{}: the value {} is not a finite number", path, number);
    return PropertyValue(number);
  }
  if (value.is_null()) return fmt::format("{}: the value is null (FlightGear writes NaN so)", path);
  if (value.is_string()) {
    // String properties may hold numbers ("unspecified" types do).
    const std::string& text = value.get_ref<const std::string&>();
    double number = 0;
    // from_chars must consume the whole string, so leading spaces or a '+' make it fail; "inf" and
    // "nan" parse but fail the finite check.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
        std::isfinite(number))
      return PropertyValue(number);
    return fmt::format("{}: the value {} is not a number", path, shown(text));
  }
  return fmt::format("{}: the value is neither a number nor true or false", path);
}

}  // namespace

std::variant<PropertyUpdate, std::string> read_property_update(std::string_view message) {
  // The callback discards anything nested deeper than kDeepest, and the last argument turns parse
  // errors into a discarded value instead of an exception.
  const Json json = Json::parse(
      message.begin(), message.end(), [](int depth, Json::parse_event_t, Json&) { return depth <= kDeepest; },
      false);
  if (json.is_discarded()) return "not JSON: " + shown(message);
  if (!json.is_object()) return "not a JSON object: " + shown(message);
  const auto path = json.find("path");
  if (path == json.end() || !path->is_string()) return "no \"path\": " + shown(message);
  PropertyUpdate update;
  update.path = path->get<std::string>();
  // "ts" and "value" are both optional; without a value, update.value stays empty.
  if (const auto ts = json.find("ts"); ts != json.end()) {
    if (!ts->is_number() || !std::isfinite(ts->get<double>()))
      return fmt::format("{}: \"ts\" is not a number", update.path);
    update.sim_time = ts->get<double>();
  }
  if (const auto value = json.find("value"); value != json.end()) {
    auto read = value_of(*value, update.path);
    if (std::string* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    update.value = std::get<PropertyValue>(read);
  }
  return update;
}

std::string flightgear_path(std::string_view property) {
  std::string path;
  path.reserve(property.size() + 1);
  if (!property.starts_with('/')) path += '/';
  // Every "[0]" is dropped wherever it appears: "engines/engine[0]/rpm" becomes
  // "/engines/engine/rpm", while "[1]" stays. An empty property gives "/".
  for (std::size_t at = 0; at < property.size();) {
    if (property.substr(at).starts_with("[0]")) {
      at += 3;
      continue;
    }
    path += property[at++];
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string node_command(std::string_view command, std::string_view property) {
  return Json{{"command", command}, {"node", property}}.dump();
}

// A bool stays a JSON true or false, and a double a JSON number.
std::string set_command(std::string_view property, const PropertyValue& value) {
  Json json{{"command", "set"}, {"node", property}};
  if (const bool* flag = std::get_if<bool>(&value))
    json["value"] = *flag;
  else
    json["value"] = std::get<double>(value);
  return json.dump();
}

}  // namespace panel_host::feeds
