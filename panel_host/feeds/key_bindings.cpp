/*
 * Reads the <key-bindings> and <feed-lost> sections of a mapping file into KeyBinding records and
 * failure keys, and at run time picks the binding for a key event and works out the value it
 * writes. read_key_bindings walks each <key>. read_key checks its name, event and gauge, and
 * read_binding checks that the command's children fit together. Every problem goes to xml.fail
 * with the element's line. find_key_binding prefers a binding that names the sending gauge, and
 * bound_value turns a binding and the property's current value into a new value or a reason.
 */
#include "key_bindings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "xml_reading.h"

namespace panel_host::feeds {
namespace {

using tinyxml2::XMLElement;

// Pairs each command's spelling in the mapping file with its enum; read_binding looks names up
// here and property_command_name looks enums up, so both directions stay in step.
struct NamedCommand {
  std::string_view name;
  PropertyCommand command;
};
constexpr NamedCommand kCommands[] = {
    {"property-assign", PropertyCommand::assign},
    {"property-adjust", PropertyCommand::adjust},
    {"property-toggle", PropertyCommand::toggle},
};

// The only child elements a <key> and a <binding> may have; check_children fails on any other.
constexpr std::string_view kKeyChildren[] = {"name", "event", "gauge", "binding"};
constexpr std::string_view kBindingChildren[] = {"command", "property", "value", "step",
                                                 "min",     "max",      "wrap"};

// Steps of 0.01 add up to 29.930000000000003; a write shows 29.93.
double without_noise(double value) {
  // Rounds to nine decimals: 0.1 + 0.2 = 0.30000000000000004, times 1e9 rounds to 300000000, and
  // dividing gives 0.3. Magnitudes of 1e9 and above come back unchanged.
  constexpr double kScale = 1e9;
  if (std::abs(value) >= 1e9) return value;
  return std::round(value * kScale) / kScale;
}

// Fails at the first child element whose name is not in `known`; the message lists every accepted
// name, e.g. "(it takes name, event, gauge, binding)".
template <std::size_t N>
void check_children(const XMLElement& parent, const std::string_view (&known)[N], const std::string& owner,
                    const XmlReading& xml) {
  for (const XMLElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string_view name = child->Name();
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
      xml.fail(child->GetLineNum(), fmt::format("{} has an unknown element <{}> (it takes {})", owner, name,
                                                fmt::join(known, ", ")));
  }
}

// Returns the single <tag> child; the dereference after the check relies on xml.fail not returning
// when there is none.
const XMLElement& required(const XMLElement& parent, const char* tag, const std::string& owner,
                           const XmlReading& xml) {
  const XMLElement* child = xml.only_child(&parent, tag, owner);
  if (!child) xml.fail(parent.GetLineNum(), fmt::format("{} has no <{}>", owner, tag));
  return *child;
}

PropertyValue assigned_value(const XMLElement& element, const XmlReading& xml) {
  const std::string text = XmlReading::trimmed(XmlReading::text_of(&element));
  if (text == "true") return true;
  if (text == "false") return false;
  const double value = xml.number(&element);
  if (!std::isfinite(value)) xml.fail(element.GetLineNum(), "<value> '" + text + "' is not a finite number");
  return value;
}

void read_binding(const XMLElement& element, KeyBinding& key, const std::string& owner,
                  const XmlReading& xml) {
  check_children(element, kBindingChildren, owner, xml);
  const XMLElement& command = required(element, "command", owner, xml);
  const std::string command_text = XmlReading::trimmed(XmlReading::text_of(&command));
  const auto* named = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const NamedCommand& c) { return c.name == command_text; });
  // Names match exactly after trimming, so "Property-Assign" is refused.
  if (named == std::end(kCommands))
    xml.fail(command.GetLineNum(),
             fmt::format("{}: <command> '{}' is not property-assign, property-adjust or property-toggle",
                         owner, command_text));
  key.command = named->command;

  const XMLElement& property = required(element, "property", owner, xml);
  key.property = XmlReading::trimmed(XmlReading::text_of(&property));
  // A path starts with '/', has something after it, and holds no space, tab, double quote or
  // backslash: "/" and "/a b" fail, "/controls/flaps" passes.
  if (!key.property.starts_with('/') || key.property.size() < 2 ||
      key.property.find_first_of(" \t\"\\") != std::string::npos)
    xml.fail(property.GetLineNum(),
             fmt::format("{}: <property> '{}' is not a property path (/like/this)", owner, key.property));

  // Every optional child is looked up whatever the command, so each case below can refuse the ones
  // that do not belong to it instead of ignoring them.
  const XMLElement* value = xml.only_child(&element, "value", owner);
  const XMLElement* step = xml.only_child(&element, "step", owner);
  const XMLElement* min = xml.only_child(&element, "min", owner);
  const XMLElement* max = xml.only_child(&element, "max", owner);
  const XMLElement* wrap = xml.only_child(&element, "wrap", owner);
  // Fails only on a child that is present; a null one passes, so each case can hand over its whole
  // list.
  const auto refuse = [&](const XMLElement* child, std::string_view why) {
    if (child) xml.fail(child->GetLineNum(), fmt::format("{}: <{}> {}", owner, child->Name(), why));
  };

  switch (key.command) {
    case PropertyCommand::assign:
      if (!value) xml.fail(element.GetLineNum(), owner + ": property-assign needs a <value>");
      key.value = assigned_value(*value, xml);
      for (const XMLElement* other : {step, min, max, wrap}) refuse(other, "belongs to property-adjust");
      break;
    case PropertyCommand::toggle:
      for (const XMLElement* other : {value, step, min, max, wrap})
        refuse(other, "does not go with property-toggle");
      break;
    case PropertyCommand::adjust: {
      refuse(value, "belongs to property-assign");
      if (!step) xml.fail(element.GetLineNum(), owner + ": property-adjust needs a <step>");
      // A step of 0 would leave the property unchanged on every press, so it is refused along with
      // non-finite steps.
      key.step = xml.number(step);
      if (!std::isfinite(key.step) || key.step == 0)
        xml.fail(step->GetLineNum(), owner + ": <step> must be a number other than 0");
      // Each limit is optional; the ternary stores the number in key.min or key.max by the element
      // it came from.
      for (const XMLElement* limit : {min, max}) {
        if (!limit) continue;
        const double number = xml.number(limit);
        if (!std::isfinite(number))
          xml.fail(limit->GetLineNum(), owner + ": <" + limit->Name() + "> is not finite");
        (limit == min ? key.min : key.max) = number;
      }
      // Both limits given must satisfy min < max strictly, so 5 and 5 fails; this also keeps the
      // wrap range in bound_value above zero.
      if (key.min && key.max && !(*key.min < *key.max))
        xml.fail((max ? max : min)->GetLineNum(), owner + ": <min> must be below <max>");
      if (wrap) key.wrap = xml.flag(wrap);
      if (key.wrap && !(key.min && key.max))
        xml.fail(wrap->GetLineNum(), owner + ": <wrap> needs both <min> and <max>");
      break;
    }
  }
}

// The name is read before the children are checked, so even an unknown child is reported under the
// key's name; a key without a name is called "at line N".
KeyBinding read_key(const XMLElement& element, const XmlReading& xml) {
  KeyBinding key;
  key.line = element.GetLineNum();
  if (const XMLElement* name = xml.only_child(&element, "name", "<key>"))
    key.name = XmlReading::trimmed(XmlReading::text_of(name));
  if (key.name.empty()) key.name = "at line " + std::to_string(key.line);
  const std::string owner = "key '" + key.name + "'";
  check_children(element, kKeyChildren, owner, xml);
  key.key_event = xml.unsigned_number(&required(element, "event", owner, xml));
  if (key.key_event == 0) xml.fail(element.GetLineNum(), owner + ": <event> 0 is no key event");
  // An absent <gauge> binds the event for any gauge; a present but empty one is refused, since
  // empty already means any gauge.
  if (const XMLElement* gauge = xml.only_child(&element, "gauge", owner)) {
    key.gauge = XmlReading::trimmed(XmlReading::text_of(gauge));
    if (key.gauge.empty()) xml.fail(gauge->GetLineNum(), owner + ": <gauge> is empty");
  }
  read_binding(required(element, "binding", owner, xml), key, owner, xml);
  return key;
}

}  // namespace

// Doubles print in fmt's shortest round-trip form: 30.12 gives "30.12", not "30.120000".
std::string property_value_text(const PropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  return fmt::format("{}", std::get<double>(value));
}

std::string_view property_command_name(PropertyCommand command) {
  for (const NamedCommand& named : kCommands)
    if (named.command == command) return named.name;
  // For a value that is not in kCommands.
  return "?";
}

// A binding naming `gauge` is returned at once; a gauge-less one for the same event is kept and
// returned only if no exact match follows. An empty `gauge` matches only gauge-less bindings.
const KeyBinding* find_key_binding(const std::vector<KeyBinding>& bindings, std::uint32_t key_event,
                                   std::string_view gauge) {
  const KeyBinding* any_gauge = nullptr;
  for (const KeyBinding& binding : bindings) {
    if (binding.key_event != key_event) continue;
    if (binding.gauge.empty())
      any_gauge = &binding;
    else if (binding.gauge == gauge)
      return &binding;
  }
  return any_gauge;
}

std::variant<PropertyValue, std::string> bound_value(const KeyBinding& binding,
                                                     const std::optional<PropertyValue>& now) {
  if (binding.command == PropertyCommand::assign) return binding.value;
  // assign works without a current value; toggle and adjust need one.
  if (!now) return fmt::format("the value of {} is not known yet", binding.property);
  if (binding.command == PropertyCommand::toggle) {
    if (const bool* flag = std::get_if<bool>(&*now)) return PropertyValue(!*flag);
    // A number toggles between 0 and 1: 0 gives 1.0, any other value, 0.5 included, gives 0.0.
    return PropertyValue(std::get<double>(*now) == 0 ? 1.0 : 0.0);
  }
  const double* number = std::get_if<double>(&*now);
  if (!number)
    return fmt::format("{} is {}; property-adjust needs a number", binding.property,
                       property_value_text(*now));
  // The sum is rounded before wrapping or clamping, so repeated steps of 0.1 keep landing on round
  // values.
  double value = without_noise(*number + binding.step);
  // Folds into [min, max): with min 0 and max 360, 350 + 20 = 370 gives fmod 10; 0 − 10 gives fmod
  // −10, which the range lifts to 350.
  if (binding.wrap) {
    const double range = *binding.max - *binding.min;
    value = std::fmod(value - *binding.min, range);
    if (value < 0) value += range;
    value = without_noise(value + *binding.min);
    // Rounding can lift a value just under max to max itself; it is folded back to min so the
    // range stays half-open.
    if (value >= *binding.max) value -= range;
  } else {
    if (binding.max) value = std::min(value, *binding.max);
    if (binding.min) value = std::max(value, *binding.min);
  }
  // Catches overflow, such as a number near the double maximum plus a large step becoming
  // infinite.
  if (!std::isfinite(value)) return fmt::format("{} + {} is out of range", *number, binding.step);
  return PropertyValue(value);
}

std::vector<KeyBinding> read_key_bindings(const XMLElement& root, const XmlReading& xml) {
  std::vector<KeyBinding> keys;
  for (const XMLElement* list = root.FirstChildElement("key-bindings"); list;
       list = list->NextSiblingElement("key-bindings")) {
    for (const XMLElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (std::string_view(child->Name()) != "key")
        xml.fail(child->GetLineNum(),
                 fmt::format("<key-bindings> holds <key> elements, not <{}>", child->Name()));
      keys.push_back(read_key(*child, xml));
    }
  }
  // Two keys with the same event and the same gauge text clash, and the later one is reported with
  // the earlier one's name and line. A gauge-specific and a gauge-less binding may share an event,
  // which find_key_binding's preference relies on.
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (keys[i].key_event == keys[j].key_event && keys[i].gauge == keys[j].gauge)
        xml.fail(keys[i].line,
                 fmt::format("key '{}' binds event {}{} again (key '{}', line {})", keys[i].name,
                             keys[i].key_event, keys[i].gauge.empty() ? "" : " of " + keys[i].gauge,
                             keys[j].name, keys[j].line));
  return keys;
}

// Failure keys from every <feed-lost>, in first-seen order; repeats are dropped silently.
std::vector<std::int32_t> read_lost_failures(const XMLElement& root, const XmlReading& xml) {
  std::vector<std::int32_t> keys;
  for (const XMLElement* list = root.FirstChildElement("feed-lost"); list;
       list = list->NextSiblingElement("feed-lost")) {
    for (const XMLElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (std::string_view(child->Name()) != "failure")
        xml.fail(child->GetLineNum(),
                 fmt::format("<feed-lost> holds <failure> elements, not <{}>", child->Name()));
      const std::uint32_t key = xml.unsigned_number(child);
      // The upper bound is INT32_MAX, so the casts to int32_t below keep the value.
      if (key == 0 || key > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        xml.fail(child->GetLineNum(),
                 fmt::format("<failure> {} is not a failure key (1 to 2147483647)", key));
      if (std::find(keys.begin(), keys.end(), static_cast<std::int32_t>(key)) == keys.end())
        keys.push_back(static_cast<std::int32_t>(key));
    }
  }
  return keys;
}

}  // namespace panel_host::feeds
