// What the panel's knobs do to FlightGear: a mapping file binds the key
// events the gauges send to property changes, in FlightGear's own binding
// vocabulary (property-assign, property-adjust, property-toggle), and names
// failure keys to set while the feed is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace panel_host::feeds {

class XmlReading;

// A property's value as FlightGear reports or takes it.
using PropertyValue = std::variant<double, bool>;
// "30.12", "true": as a message or a log shows it.
std::string property_value_text(const PropertyValue& value);

enum class PropertyCommand { assign, adjust, toggle };
std::string_view property_command_name(PropertyCommand command);

struct KeyBinding {
  std::string name{};  // for messages
  std::uint32_t key_event = 0;
  std::string gauge{};  // only this gauge's key events; empty: any gauge's
  PropertyCommand command = PropertyCommand::assign;
  std::string property{};
  PropertyValue value = 0.0;    // property-assign
  double step = 0;              // property-adjust
  std::optional<double> min{};  // property-adjust: limits, or with `wrap` the range [min, max)
  std::optional<double> max{};
  bool wrap = false;
  int line = 0;
};

// The binding a key event from `gauge` takes: the one naming that gauge,
// else the one naming none; null when the event is not bound.
const KeyBinding* find_key_binding(const std::vector<KeyBinding>& bindings, std::uint32_t key_event,
                                   std::string_view gauge);

// The value a binding writes when the property holds `now` (nullopt: not
// known yet), or why it cannot write one.
std::variant<PropertyValue, std::string> bound_value(const KeyBinding& binding,
                                                     const std::optional<PropertyValue>& now);

// <key-bindings><key>... and <feed-lost><failure>... of a mapping file's
// <PropertyList>; what is wrong throws HostError with its line.
std::vector<KeyBinding> read_key_bindings(const tinyxml2::XMLElement& root, const XmlReading& xml);
std::vector<std::int32_t> read_lost_failures(const tinyxml2::XMLElement& root, const XmlReading& xml);

}  // namespace panel_host::feeds
