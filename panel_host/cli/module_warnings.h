// Warnings about a loaded module, printed once when a command loads it.
#pragma once

#include <ostream>

#include "core/loaded_module.h"

namespace panel_host {

// "panel-host: MODULE: warning: ..." on `err`, one line per fault.
void print_module_warnings(const LoadedModule& module, std::ostream& err);

}  // namespace panel_host
