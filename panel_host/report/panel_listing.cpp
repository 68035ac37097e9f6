/*
 * Builds the JSON lines of a panel listing. There is one object per window, with every gauge line
 * checked through the caller's PanelLookup callbacks, then one object per other section. Sizes are
 * in design units, with whole values written as integers. Nothing is found or loaded here:
 * lookup.background, lookup.module and lookup.gauge_problem do that.
 */
#include "panel_listing.h"

#include <cmath>
#include <cstdint>

namespace panel_host {
namespace {

// Design units as written: whole numbers without a fraction.
Json units(double value) {
  // 512.0 becomes the integer 512, and 12.5 goes through json_number. The 1e15 bound keeps the
  // int64 cast in range. NaN and infinities fail the test and also go to json_number.
  if (value == std::trunc(value) && std::abs(value) < 1e15) return static_cast<std::int64_t>(value);
  return json_number(value);
}

Json optional_units(const std::optional<double>& value) {
  return value ? units(*value) : Json(nullptr);
}

Json box_of(const PanelGaugeLine& line) {
  return {units(line.x), units(line.y), optional_units(line.width), optional_units(line.height)};
}

Json gauge_listing(const PanelGaugeLine& line, const PanelLookup& lookup) {
  const std::optional<std::string> module = lookup.module(line.module);
  // When the module is not found, gauge_problem is never called. The problem is the not-found
  // message, so both module_found and gauge_found are false.
  const std::optional<std::string> problem =
      module ? lookup.gauge_problem(*module, line.gauge) : "module " + line.module + " not found";
  Json gauge = {
      {"number", line.number},
      {"line", line.line},
      {"module", line.module},
      {"gauge", line.gauge},
      {"box", box_of(line)},
      {"parameters", line.parameters},
      {"module_found", module.has_value()},
      {"gauge_found", !problem.has_value()},
  };
  // "problem" appears only when something is wrong.
  if (problem) gauge["problem"] = *problem;
  return gauge;
}

// HTML gauges are listed without any lookup, and always carry a problem.
Json html_gauge_listing(const PanelGaugeLine& line) {
  return {
      {"number", line.number},
      {"line", line.line},
      {"kind", "html"},
      {"file", line.gauge},
      {"box", box_of(line)},
      {"parameters", line.parameters},
      {"problem", "this host cannot run HTML gauges"},
  };
}

Json keys_of(const std::vector<PanelKey>& read) {
  Json keys = Json::object();
  // When a key name repeats, the later value replaces the earlier one.
  for (const PanelKey& key : read) keys[key.name] = key.value;
  return keys;
}

}  // namespace

Json window_listing(const PanelWindow& window, const PanelLookup& lookup) {
  const std::optional<PanelLookup::Bitmap> background =
      window.file.empty() ? std::nullopt : lookup.background(window.file);
  // The background is looked up only when one is named, and its size lets window_size reckon the
  // window's size.
  const WindowSize drawn = window_size(window, background);
  Json size =
      drawn.drawable() || drawn.zero ? Json::array({units(drawn.width), units(drawn.height)}) : Json(nullptr);
  Json pixel_size =
      window.pixel_width ? Json::array({*window.pixel_width, *window.pixel_height}) : Json(nullptr);
  Json gauges = Json::array();
  for (const PanelGaugeLine& line : window.gauges) gauges.push_back(gauge_listing(line, lookup));
  // All ordinary gauge lines come first, then all HTML ones.
  for (const PanelGaugeLine& line : window.html_gauges) gauges.push_back(html_gauge_listing(line));
  Json listing = {
      {"section", window.name},
      {"kind", window.kind == PanelKind::Window ? "window" : "vcockpit"},
      {"line", window.line},
      {"title", window.title},
      {"ident", window.ident},
      {"visible", window.visible},
      {"size", std::move(size)},
      {"pixel_size", std::move(pixel_size)},
      {"background", window.file.empty() ? Json(nullptr) : Json(window.file)},
      {"background_found", background.has_value()},
      {"keys", keys_of(window.keys)},
      {"gauges", std::move(gauges)},
  };
  // Every undrawable window, a zero-sized one included, carries window_size's problem.
  if (!drawn.drawable()) listing["problem"] = drawn.problem;
  return listing;
}

Json section_listing(const PanelSection& section) {
  return {
      {"section", section.name},
      {"kind", "other"},
      {"line", section.line},
      {"keys", keys_of(section.keys)},
  };
}

void write_panel_listing(const PanelConfig& config, const PanelLookup& lookup, std::ostream& out) {
  for (const PanelWindow& window : config.windows) out << json_line(window_listing(window, lookup)) << '\n';
  for (const PanelSection& section : config.sections) out << json_line(section_listing(section)) << '\n';
}

}  // namespace panel_host
