// The windows a served panel shows, each on a screen of its own: fixed once
// the session is open, so that any thread may read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.h"

namespace panel_host {

struct ServedWindow {
  std::string name = {};  // the section name (Window00), or a gauge session's gauge
  std::string title = {};
  std::string ident = {};
  std::string kind = {};  // "window", "virtual cockpit" or "gauge"
  bool visible = true;
  int width = 0;  // the picture, in device pixels
  int height = 0;
};

struct ServedWindows {
  std::vector<ServedWindow> list;  // in section order
  std::size_t first = 0;           // the one shown when none is named

  // The window `name` names as --window does (its section name, else its
  // title, else its ident, letter case aside); nothing when none does.
  std::optional<std::size_t> find(std::string_view name) const;
  // "no window named NAME (there are: Window00, Window01)"
  std::string unknown(std::string_view name) const;
};

// The path of a window's screen page: "/screen/NAME", NAME percent-encoded.
std::string screen_path(const ServedWindow& window);

// {"windows": [{"name", "title", "ident", "kind", "visible", "size", "screen"}, ...],
//  "first": NAME, "read_only": bool}
Json windows_json(const ServedWindows& windows, bool read_only);

}  // namespace panel_host
