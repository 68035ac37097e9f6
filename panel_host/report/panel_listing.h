// `render PANEL.cfg --list`: one JSON object per window of a panel.cfg, with
// every key read, its size as drawn (or why it cannot be drawn) and each
// gauge line, and whether its module and gauge were found; then one per
// other section the host read. Finding is the caller's: it knows where
// modules are and loads them.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/json_text.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_size.h"

namespace panel_host {

struct PanelLookup {
  using Bitmap = PanelBitmap;
  // The background bitmap's size (`file` as written in the window); nothing
  // when it cannot be found or read.
  BackgroundSizes background;
  // The file of a module; nothing when there is none.
  std::function<std::optional<std::string>(const std::string& module)> module;
  // Nothing when the module at `path` loads and has the gauge; else what is wrong.
  std::function<std::optional<std::string>(const std::string& path, const std::string& gauge)> gauge_problem;
};

Json window_listing(const PanelWindow& window, const PanelLookup& lookup);
Json section_listing(const PanelSection& section);

// One line per window, in section order, then one per other section, in file order.
void write_panel_listing(const PanelConfig& config, const PanelLookup& lookup, std::ostream& out);

}  // namespace panel_host
