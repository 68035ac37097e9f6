// The background bitmaps of a panel.cfg's windows as the simulator finds
// them on Windows: beside the panel.cfg, without regard to letter case.
#pragma once

#include "panel_file/panel_config.h"
#include "panel_file/window_size.h"

namespace panel_host {

// The size of a background in the folder of `config` from its BMP header;
// nothing when it is missing or not a BMP file.
BackgroundSizes background_sizes(const PanelConfig& config);

}  // namespace panel_host
