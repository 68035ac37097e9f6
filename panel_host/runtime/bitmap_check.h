// The bitmaps a module carries against the ones its gauges name. A module
// without its bitmaps (on Linux: built without GaugeBitmapDirectory) draws
// nothing and has no gauge size, so its clicks miss; a missing id leaves a
// hole. The host says so once, when it loads the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loaded_module.h"

namespace panel_host {

// Ids of the bitmaps the module carries, in the module's own order.
std::vector<std::int32_t> carried_bitmaps(const LoadedModule& module);

// One sentence per fault (without the module's name); empty when every
// bitmap the gauges name is carried.
std::vector<std::string> bitmap_warnings(const LoadedModule& module);

}  // namespace panel_host
