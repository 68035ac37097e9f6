// Names compared as the simulator compares them on Windows: without regard
// to ASCII letter case.
#pragma once

#include <string_view>

namespace panel_host {

// Whether two names are equal without regard to ASCII letter case.
bool same_without_case(std::string_view a, std::string_view b);

// Whether `name` ends with `tail` without regard to ASCII letter case.
bool ends_without_case(std::string_view name, std::string_view tail);

}  // namespace panel_host
