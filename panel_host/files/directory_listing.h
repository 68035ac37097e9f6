// The folder listing the core's case-blind file lookup asks for, from the
// operating system. Front ends hand it to the core.
#pragma once

#include <string>
#include <vector>

namespace panel_host {

// The names of `folder`'s entries; empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& folder);

}  // namespace panel_host
