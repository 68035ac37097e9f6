/*
 * Spells out non-finite values by name and leaves every finite one to fmt's shortest round-trip
 * formatting.
 */
#include "script_number.h"

#include <fmt/format.h>

#include <cmath>

namespace panel_host::feeds {

std::string script_number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return fmt::format("{}", value);
}

}  // namespace panel_host::feeds
