#include "panel_listing.h"

#include <cmath>
#include <cstdint>

namespace panel_host {
namespace {

// Design units as written: whole numbers without a fraction.
Json units(double value) {
  if (value == std::trunc(value) && std::abs(value) < 1e15) return static_cast<std::int64_t>(value);
  return json_number(value);
}

Json optional_units(const std::optional<double>& value) {
  return value ? units(*value) : Json(nullptr);
}

Json gauge_listing(const PanelGaugeLine& line, const PanelLookup& lookup) {
  const std::optional<std::string> module = lookup.module(line.module);
  const std::optional<std::string> problem =
      module ? lookup.gauge_problem(*module, line.gauge) : "module " + line.module + " not found";
  Json gauge = {
      {"number", line.number},
      {"line", line.line},
      {"module", line.module},
      {"gauge", line.gauge},
      {"box", {units(line.x), units(line.y), optional_units(line.width), optional_units(line.height)}},
      {"parameters", line.parameters},
      {"module_found", module.has_value()},
      {"gauge_found", !problem.has_value()},
  };
  if (problem) gauge["problem"] = *problem;
  return gauge;
}

}  // namespace

Json window_listing(const PanelWindow& window, const PanelLookup& lookup) {
  const std::optional<PanelLookup::Bitmap> background =
      window.file.empty() ? std::nullopt : lookup.background(window.file);
  std::optional<double> height = window.height_mm;
  if (!height && window.width_mm && background && background->width > 0)
    height = *window.width_mm * background->height / background->width;
  Json size =
      window.width_mm ? Json::array({units(*window.width_mm), optional_units(height)}) : Json(nullptr);
  Json pixel_size =
      window.pixel_width ? Json::array({*window.pixel_width, *window.pixel_height}) : Json(nullptr);
  Json keys = Json::object();
  for (const PanelKey& key : window.keys) keys[key.name] = key.value;
  Json gauges = Json::array();
  for (const PanelGaugeLine& line : window.gauges) gauges.push_back(gauge_listing(line, lookup));
  return {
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
      {"keys", std::move(keys)},
      {"gauges", std::move(gauges)},
  };
}

void write_panel_listing(const PanelConfig& config, const PanelLookup& lookup, std::ostream& out) {
  for (const PanelWindow& window : config.windows) out << json_line(window_listing(window, lookup)) << '\n';
}

}  // namespace panel_host
