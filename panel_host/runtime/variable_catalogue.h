// The host's variable catalogue: what a host variable id means to this host
// (its name, its unit, a sensible range for a slider). The page, the API and
// the flight-data feeds read it; ids outside it are named "variable ID".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace panel_host {

struct CatalogueVariable {
  std::uint32_t id;
  const char* name;
  const char* unit;
  double min;
  double max;
};

// Every variable the host knows, ascending by id.
std::span<const CatalogueVariable> variable_catalogue();

// What the host shows for a variable: the catalogue's row, or for an id
// outside it "variable ID" with no unit and a range around `value`.
struct VariableDescription {
  std::uint32_t id = 0;
  std::string name;
  std::string unit;
  double min = 0.0;
  double max = 0.0;
  bool catalogued = false;
};

VariableDescription describe_variable(std::uint32_t id, double value);

}  // namespace panel_host
