// Warnings about a loaded module (bitmaps its gauges name but it does not
// carry, mouse regions reaching outside their gauge), given once when a
// command loads it.
#pragma once

#include <ostream>

#include "runtime/loaded_module.h"

namespace panel_host {

// "panel-host: MODULE: warning: ..." on `warnings`, one line per fault; with
// `strict`, the first fault is a HostError instead.
void report_module_warnings(const LoadedModule& module, bool strict, std::ostream& warnings);

}  // namespace panel_host
