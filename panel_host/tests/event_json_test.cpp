// `run`'s update line, written directly, against the same line built as
// JSON values and dumped by nlohmann: every element kind, with numbers
// nlohmann formats in its own way (NaN, infinities, -0, huge and tiny), texts
// that need escaping or replacing, and the whole line of real gauges.
#include "session/event_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gauge_kit/records.h"
#include "runtime/element_tree.h"
#include "runtime/host.h"
#include "runtime/picture.h"

namespace {

using gauge_kit::ElementKind;
using panel_host::ElementState;
using panel_host::Json;
using panel_host::json_number;

// The element as JSON values, member by member as the host reports it.
Json element_state_json(const ElementState& state, int index) {
  const gauge_kit::ElementHeader& element = state.element();
  Json out = {{"index", index}, {"kind", panel_host::kind_name(element.kind)}};
  // The kinds report different value members: a null value for a static image, one value for
  // needle, string and icon, x and y for slider and moving image, and x, y and angle for sprite.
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
  // `hidden` is derived from the flags and is not stored. It is true only when the kImageHidden
  // bit is set in image_flags.
  out["hidden"] = (element.image_flags & gauge_kit::kImageHidden) != 0;
  // strnlen stops at text_size, so a text without a terminator is read no further than its buffer.
  // A null text reports as the empty string.
  if (element.kind == ElementKind::String)
    out["text"] = state.text ? std::string(state.text.get(), strnlen(state.text.get(), state.text_size))
                             : std::string();
  if (element.kind == ElementKind::Icon) out["picture"] = panel_host::icon_picture(state);
  if (element.kind == ElementKind::Needle || element.kind == ElementKind::Sprite)
    out["angle"] = json_number(state.placement.angle);
  if (element.kind == ElementKind::Slider || element.kind == ElementKind::MovingImage)
    out["offset"] = {json_number(state.placement.dx), json_number(state.placement.dy)};
  return out;
}

Json instance_state_json(const panel_host::GaugeInstance& instance) {
  Json elements = Json::array();
  int index = 0;
  for (const ElementState& state : instance.elements())
    elements.push_back(element_state_json(state, index++));
  return elements;
}

// The state of the instance that holds just `state`, as element `index`.
panel_host::event::InstanceState reported(const ElementState& state, int index) {
  // Builds the event for a single element placed at position `index`. The entries before it stay
  // default-constructed, and fast_element cuts them off.
  panel_host::event::InstanceState reported{.instance = 1};
  reported.elements.resize(static_cast<std::size_t>(index) + 1);
  panel_host::event::ElementState& taken = reported.elements.back();
  taken.kind = state.element().kind;
  // All three values, and below them the angle and both offsets, are copied whatever the kind. The
  // line writer must choose by kind which ones to print.
  std::copy(std::begin(state.values), std::end(state.values), std::begin(taken.values));
  taken.image_flags = state.element().image_flags;
  if (taken.kind == ElementKind::String && state.text)
    taken.text.assign(state.text.get(), strnlen(state.text.get(), state.text_size));
  if (taken.kind == ElementKind::Icon) taken.picture = panel_host::icon_picture(state);
  taken.angle = state.placement.angle;
  taken.offset_x = state.placement.dx;
  taken.offset_y = state.placement.dy;
  return reported;
}

// Every element kind, so each branch of the writer's kind switch is compared.
constexpr ElementKind kKinds[] = {ElementKind::StaticImage, ElementKind::Needle, ElementKind::String,
                                  ElementKind::Slider,      ElementKind::Icon,   ElementKind::MovingImage,
                                  ElementKind::Sprite};

// These numbers cover signed zero, repeating fractions, pairs on either side of nlohmann's switch
// to exponent notation (1e15 and 1e16, 1e-4 and 1e-5), an integer beyond double precision,
// extremes, the smallest denormal, NaN and both infinities.
const double kNumbers[] = {0.0,
                           -0.0,
                           1.0,
                           -1.5,
                           0.1,
                           1.0 / 3.0,
                           2950.25,
                           1e15,
                           1e16,
                           123456789012345678.0,
                           1e-4,
                           1e-5,
                           1e300,
                           -1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};

// Beside plain text, the quote, backslash and control bytes must be escaped. The bytes that are
// not valid UTF-8 (the lone \xE9, \xFF\xFE) must be replaced exactly as nlohmann's dump replaces
// them, while the valid two-byte UTF-8 passes through.
const char* const kTexts[] = {"",
                              "ALT 2950",
                              "quote \" and back\\slash",
                              "line\nbreak\ttab\x01",
                              "\xE9t\xE9",
                              "\xC3\xA9t\xC3\xA9",
                              "\xFF\xFE",
                              "del\x7F"};

// The element as the update line writes it.
std::string fast_element(const ElementState& state, int index) {
  const std::string line = panel_host::event_line(reported(state, index));
  // rfind finds the last element object, the one at `index`. For index 7 the search text is
  // `{"index": 7`, which skips the seven default elements before it.
  const std::size_t start = line.rfind("{\"index\": " + std::to_string(index));
  // The update line ends with "]}", closing the elements array and the event object. Dropping
  // those two characters leaves the element object alone.
  return line.substr(start, line.size() - start - 2);  // without "]}"
}

// The loop covers 7 kinds × 19 numbers × 2 flag sets, 266 cases in all, each compared with
// nlohmann's dump of the same element.
TEST(StateReport, DirectTextEqualsTheJsonValuesDumpedForEveryKindAndNumber) {
  for (const ElementKind kind : kKinds)
    for (const double number : kNumbers)
      for (const std::uint32_t flags : {0u, 0x5u}) {
        // One IconElement record serves every kind, since the kind is read from its header.
        // icon_count matters only when the kind is Icon and the picture is derived.
        gauge_kit::IconElement record{};
        record.header.kind = kind;
        record.header.bitmap_id = 40;
        record.header.image_flags = flags;
        record.icon_count = 3;
        ElementState state;
        state.entry.element = &record.header;
        // Each slot gets a different function of the same number (negated, halved). If the writer
        // swaps x with y, or an offset with the angle, the output changes and the comparison
        // fails.
        state.values[0] = number;
        state.values[1] = -number;
        state.values[2] = number * 0.5;
        state.placement.angle = number;
        state.placement.dx = -number;
        state.placement.dy = number;
        const std::string expected = panel_host::json_line(element_state_json(state, 7));
        EXPECT_EQ(fast_element(state, 7), expected)
            << "kind " << static_cast<int>(kind) << ", number " << number;
      }
}

TEST(StateReport, DirectTextEscapesAndReplacesAsNlohmannDoes) {
  for (const char* text : kTexts) {
    gauge_kit::IconElement record{};
    record.header.kind = ElementKind::String;
    ElementState state;
    state.entry.element = &record.header;
    // text_size counts the terminator, which is copied too. strnlen therefore stops at the real
    // end of each text.
    state.text_size = std::strlen(text) + 1;
    state.text = std::make_unique<char[]>(state.text_size);
    std::memcpy(state.text.get(), text, state.text_size);
    EXPECT_EQ(fast_element(state, 0), panel_host::json_line(element_state_json(state, 0))) << text;
  }
  // A string element whose text was never set must still produce the same line as the JSON dump.
  gauge_kit::IconElement record{};
  record.header.kind = ElementKind::String;
  ElementState without_text;
  without_text.entry.element = &record.header;
  EXPECT_EQ(fast_element(without_text, 0), panel_host::json_line(element_state_json(without_text, 0)));
}

class GaugeLine : public testing::TestWithParam<const char*> {};

TEST_P(GaugeLine, IsTheLineBuiltFromJsonValues) {
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(CORVEL1_MODULE);
  panel_host::GaugeInstance& instance = host.create(module, module.gauge(GetParam()));
  // These values are set in the host's variable table before any update, giving the real gauges
  // readings away from zero to draw from.
  for (const auto& [variable, value] : {std::pair<std::uint32_t, double>{74, 2950},
                                        {84, 245.5},
                                        {5, 38},
                                        {69, -6},
                                        {351, 1123},
                                        {607, 4444416},
                                        {3, 10.2}})
    host.variables().set(variable, value);
  for (int pass = 0; pass < 3; ++pass) instance.update();
  const std::string expected = panel_host::json_line(
      {{"event", "update"}, {"instance", instance.number()}, {"elements", instance_state_json(instance)}});
  panel_host::event::InstanceState state{.instance = instance.number()};
  // The element states are taken from the live instance. The event line written from them must
  // equal, character for character, the line dumped from JSON values built from that same
  // instance.
  panel_host::take_element_states(instance, state.elements);
  EXPECT_EQ(panel_host::event_line(state), expected);
}

// These are the gauges from the Corvel1 module, each compared on its own.
INSTANTIATE_TEST_SUITE_P(Corvel1, GaugeLine,
                         testing::Values("Altimetro", "Turn", "CompassNop", "RadioCompass", "WiskeyBmp",
                                         "Clock", "Gmeter", "Hobb"));

}  // namespace
