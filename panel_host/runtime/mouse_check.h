// The mouse regions of a module's gauges against the gauges' sizes: a region
// that reaches outside its gauge, or a child outside its parent, takes no
// clicks in the part outside. The host says so once, when it loads the
// module.
#pragma once

#include <string>
#include <vector>

#include "loaded_module.h"

namespace panel_host {

// One sentence per region that reaches outside (without the module's name);
// gauges without a size (no root bitmap) are not checked.
std::vector<std::string> mouse_region_warnings(const LoadedModule& module);

}  // namespace panel_host
