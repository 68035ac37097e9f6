/*
 * Checks one expect line against the run: a field of an element of the current instance, the key
 * events of the last click or hold, or the cursor or tooltip of the last hover. check_expectation
 * dispatches on the first argument; each check returns whether it passed with both sides as JSON,
 * and throws ScriptError when the line is malformed or asks for what the element or the mouse
 * memory cannot give. Values are typed as number, truth or text, and only like kinds are compared.
 */
#include "expectation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/element_tree.h"
#include "runtime/picture.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

constexpr const char* kUsage =
    "expect I FIELD VALUE [TOLERANCE], expect keys ID:VALUE ... | none, expect cursor C or expect tooltip "
    "\"TEXT\"";

// What an expect line asks for: a number (within a tolerance), a truth or a text.
struct Wanted {
  enum class Kind { Number, Truth, Text } kind = Kind::Number;
  double number = 0;
  bool truth = false;
  std::string text;
};

// The word's form picks the kind: quoted means text, bare true or false a truth, anything else
// must parse as a number; so a quoted "true" is text.
Wanted wanted_value(const ScriptLine& line, std::size_t at) {
  const std::string& word = line.arguments[at];
  Wanted wanted;
  if (line.quoted[at]) {
    wanted.kind = Wanted::Kind::Text;
    wanted.text = word;
  } else if (word == "true" || word == "false") {
    wanted.kind = Wanted::Kind::Truth;
    wanted.truth = word == "true";
  } else {
    wanted.number = parse_number(word, "expected value");
  }
  return wanted;
}

// Whole numbers below 9e15 in size print as JSON integers, so 3.0 shows as 3; fractions, larger
// values and non-finite ones go through json_number.
Json number_json(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
    return Json(static_cast<std::int64_t>(value));
  return json_number(value);
}

bool numbers_match(double expected, double actual, double tolerance) {
  // NaN matches only NaN; otherwise the distance must be within tolerance: expected 90, actual
  // 90.4 passes with tolerance 0.5 and fails with 0.3.
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
  if (expected == actual) return true;  // infinities too
  return std::fabs(expected - actual) <= tolerance;
}

const char* kind_article(ElementKind kind) {
  return kind == ElementKind::Icon ? "an" : "a";
}

// The message names the element's kind and, when `instead` is not empty, the fields that kind does
// have.
[[noreturn]] void no_field(const ElementState& state, std::size_t index, const std::string& field,
                           const char* instead) {
  const ElementKind kind = state.element().kind;
  throw ScriptError("element " + std::to_string(index) + " is " + kind_article(kind) + " " + kind_name(kind) +
                    ", which has no " + field + (instead[0] != '\0' ? std::string("; use ") + instead : ""));
}

// The number FIELD names on `state`, or a truth/text through the out values.
Wanted actual_field(const ElementState& state, std::size_t index, const std::string& field) {
  const ElementKind kind = state.element().kind;
  // Kinds group by the numbers they show: one value, an x and y pair, or a sprite's x, y and angle
  // number, read from values[0], [1] and [2].
  const bool single = kind == ElementKind::Needle || kind == ElementKind::String || kind == ElementKind::Icon;
  const bool pair = kind == ElementKind::Slider || kind == ElementKind::MovingImage;
  const bool sprite = kind == ElementKind::Sprite;
  Wanted actual;
  if (field == "value") {
    if (!single) no_field(state, index, field, pair ? "x or y" : sprite ? "x, y or angle_value" : "");
    actual.number = state.values[0];
  } else if (field == "x" || field == "y") {
    if (!pair && !sprite) no_field(state, index, field, single ? "value" : "");
    actual.number = state.values[field == "x" ? 0 : 1];
  } else if (field == "angle_value") {
    if (!sprite) no_field(state, index, field, single ? "value" : pair ? "x or y" : "");
    actual.number = state.values[2];
  } else if (field == "angle") {
    if (kind != ElementKind::Needle && !sprite) no_field(state, index, field, "");
    // angle, offset_x and offset_y read where the element was last placed, not the numbers it was
    // given: a sprite's angle_value is its number, angle the degrees drawn.
    actual.number = state.placement.angle;
  } else if (field == "offset_x" || field == "offset_y") {
    if (!pair) no_field(state, index, field, "");
    actual.number = field == "offset_x" ? state.placement.dx : state.placement.dy;
  } else if (field == "text") {
    if (kind != ElementKind::String) no_field(state, index, field, "");
    actual.kind = Wanted::Kind::Text;
    // The buffer may lack a terminator, so strnlen stops at text_size; no buffer reads as empty
    // text.
    actual.text = state.text ? std::string(state.text.get(), strnlen(state.text.get(), state.text_size)) : "";
  } else if (field == "picture") {
    if (kind != ElementKind::Icon) no_field(state, index, field, "");
    actual.number = icon_picture(state);
  } else if (field == "image_flags") {
    actual.number = state.element().image_flags;
  } else if (field == "hidden") {
    actual.kind = Wanted::Kind::Truth;
    actual.truth = (state.element().image_flags & kImageHidden) != 0;
  } else {
    throw ScriptError("unknown field '" + field +
                      "': expected value, x, y, angle_value, angle, offset_x, offset_y, text, picture, "
                      "image_flags or hidden");
  }
  return actual;
}

Json as_json(const Wanted& value) {
  switch (value.kind) {
    case Wanted::Kind::Number:
      return number_json(value.number);
    case Wanted::Kind::Truth:
      return value.truth;
    case Wanted::Kind::Text:
      return value.text;
  }
  return nullptr;
}

ExpectOutcome element_expectation(const ScriptLine& line, const GaugeInstance& instance) {
  const auto& args = line.arguments;
  // Index, field, expected value and an optional tolerance.
  if (args.size() < 3 || args.size() > 4) throw ScriptError(std::string("expected '") + kUsage + "'");
  const auto count = static_cast<std::int64_t>(instance.elements().size());
  if (count == 0) throw ScriptError("gauge \"" + std::string(instance.gauge().name) + "\" has no elements");
  // The range comes from the element list, 0 ... count - 1; an empty gauge is refused above
  // because that range would be 0 ... -1.
  const auto index = static_cast<std::size_t>(parse_integer(args[0], "element", 0, count - 1));
  const ElementState& state = instance.elements()[index];
  const Wanted actual = actual_field(state, index, args[1]);
  const Wanted expected = wanted_value(line, 2);
  double tolerance = 0;
  if (args.size() == 4) {
    tolerance = parse_value(args[3], "tolerance");
    // Written as !(tolerance >= 0) so a NaN tolerance is refused as well as a negative one.
    if (!(tolerance >= 0)) throw ScriptError("tolerance '" + args[3] + "' must not be negative");
    if (actual.kind != Wanted::Kind::Number) throw ScriptError("a tolerance applies to numbers only");
  }
  if (expected.kind != actual.kind) {
    // Indexed by actual.kind, in the enum's order Number, Truth, Text.
    const char* names[] = {"a number", "true or false", "a quoted text"};
    throw ScriptError(args[1] + " is compared with " + names[static_cast<int>(actual.kind)] + ", not '" +
                      args[2] + "'");
  }
  ExpectOutcome outcome{.expected = as_json(expected), .actual = as_json(actual)};
  switch (actual.kind) {
    case Wanted::Kind::Number:
      outcome.passed = numbers_match(expected.number, actual.number, tolerance);
      break;
    case Wanted::Kind::Truth:
      outcome.passed = expected.truth == actual.truth;
      break;
    case Wanted::Kind::Text:
      outcome.passed = expected.text == actual.text;
      break;
  }
  return outcome;
}

ExpectOutcome keys_expectation(const ScriptLine& line, const MouseMemory& mouse) {
  const auto& args = line.arguments;
  if (args.size() < 2) throw ScriptError("expected 'expect keys ID:VALUE ...' or 'expect keys none'");
  Json expected = Json::array();
  // "none" alone expects an empty list; otherwise pairs are kept in order, and list equality makes
  // a missing, extra or reordered event fail.
  if (!(args.size() == 2 && args[1] == "none")) {
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::size_t colon = args[i].find(':');
      if (colon == std::string::npos) throw ScriptError("key event '" + args[i] + "' is not ID:VALUE");
      expected.push_back({parse_integer(args[i].substr(0, colon), "key event id", 0, UINT32_MAX),
                          parse_integer(args[i].substr(colon + 1), "key event value", 0, UINT32_MAX)});
    }
  }
  // Pairs are parsed first, so a malformed pair is reported even before any click.
  if (!mouse.click_keys) throw ScriptError("'expect keys' needs a click or hold before it");
  Json actual = Json::array();
  for (const KeyEvent& event : *mouse.click_keys) actual.push_back({event.id, event.value});
  return {.passed = expected == actual, .expected = expected, .actual = actual};
}

ExpectOutcome hover_expectation(const ScriptLine& line, const MouseMemory& mouse) {
  const auto& args = line.arguments;
  // args has a first word here, since check_expectation refuses an empty line before dispatching.
  const bool cursor = args[0] == "cursor";
  if (args.size() != 2)
    throw ScriptError(cursor ? "expected 'expect cursor C'" : "expected 'expect tooltip \"TEXT\"'");
  if (!mouse.hover) throw ScriptError("'expect " + args[0] + "' needs a hover before it");
  if (cursor) {
    const auto expected = parse_integer(args[1], "cursor", INT32_MIN, INT32_MAX);
    return {.passed = expected == mouse.hover->cursor, .expected = expected, .actual = mouse.hover->cursor};
  }
  if (!line.quoted[1]) throw ScriptError("expected a quoted text after 'expect tooltip'");
  const Json actual = tooltip_json(*mouse.hover);
  // A tooltip known only by id reads as "tooltip N" and none as null; either fails against the
  // quoted text unless it is that exact string.
  return {.passed = actual.is_string() && actual.get<std::string>() == args[1],
          .expected = args[1],
          .actual = actual};
}

}  // namespace

Json tooltip_json(const event::Hover& hover) {
  // Text wins over id; no text and id 0 means no tooltip.
  if (hover.tooltip_text) return *hover.tooltip_text;
  if (hover.tooltip_id != 0) return "tooltip " + std::to_string(hover.tooltip_id);
  return nullptr;
}

ExpectOutcome check_expectation(const ScriptLine& line, const GaugeInstance* instance,
                                const MouseMemory& mouse) {
  if (line.arguments.empty()) throw ScriptError(std::string("expected '") + kUsage + "'");
  const std::string& first = line.arguments[0];
  if (first == "keys") return keys_expectation(line, mouse);
  if (first == "cursor" || first == "tooltip") return hover_expectation(line, mouse);
  // keys, cursor and tooltip read only the mouse memory, so they work without a current instance;
  // element checks need one.
  if (instance == nullptr) throw ScriptError("there is no current instance to expect of");
  return element_expectation(line, *instance);
}

}  // namespace panel_host
