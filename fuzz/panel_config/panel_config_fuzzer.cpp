// panel.cfg text through the reader, strict and not, then every window sized
// and chosen as the commands size and choose them: anything but a HostError
// naming the file or line is a fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "common/host_error.h"
#include "panel_file/panel_config.h"
#include "panel_file/window_choice.h"
#include "panel_file/window_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    std::istringstream in(text);
    panel_host::parse_panel_config(in, "fuzz/panel.cfg");
  } catch (const panel_host::HostError&) {
  }
  try {
    std::istringstream in(text);
    panel_host::Warnings warnings;
    const panel_host::PanelConfig config = panel_host::parse_panel_config(in, "fuzz/panel.cfg", warnings);
    // Backgrounds whose names are of odd length are found, of a size from the name.
    const panel_host::BackgroundSizes backgrounds =
        [](const std::string& file) -> std::optional<panel_host::PanelBitmap> {
      if (file.size() % 2 == 0) return std::nullopt;
      return panel_host::PanelBitmap{static_cast<int>(file.size()), static_cast<int>(file.front()) & 0xFF};
    };
    for (const panel_host::PanelWindow& window : config.windows) panel_host::window_size(window, backgrounds);
    for (const std::string& name : {std::string(), std::string("all"), config.windows.front().name,
                                    config.windows.back().ident, config.windows.back().title}) {
      try {
        panel_host::choose_windows(config, name, backgrounds, warnings);
      } catch (const panel_host::HostError&) {
      }
    }
  } catch (const panel_host::HostError&) {
  }
  return 0;
}
