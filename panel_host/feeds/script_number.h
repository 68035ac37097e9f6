// Numbers as the session's script language reads them back exactly:
// the shortest decimal that round-trips, or nan, inf, -inf.
#pragma once

#include <string>

namespace panel_host::feeds {

std::string script_number(double value);

}  // namespace panel_host::feeds
