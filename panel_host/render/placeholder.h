// What stands in for a gauge that could not be loaded: a box at the gauge's
// place, crossed corner to corner, with its Module!Gauge name.
#pragma once

#include <string>

#include "cairo_handles.h"
#include "fonts.h"
#include "gauge_painter.h"

namespace panel_host {

void paint_placeholder(cairo_t* cr, const GaugeView& box, const std::string& label, FontLibrary& fonts);

}  // namespace panel_host
