// `panel-host variables [--json]`: the host's reference for gauge authors:
// the host variables it knows (id, name, unit, the range its sliders take)
// and the key events it knows (id, name), as two tables or as JSON.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "command_options.h"
#include "common/json_text.h"
#include "runtime/key_event_catalogue.h"
#include "runtime/variable_catalogue.h"

namespace panel_host {
namespace {

// Builds one ordered JSON object with "variables" and then "key_events", each an array in
// catalogue order, and each entry's keys in the order they are pushed here.
Json catalogue_json() {
  Json variables = Json::array();
  for (const CatalogueVariable& variable : variable_catalogue())
    variables.push_back({{"id", variable.id},
                         {"name", variable.name},
                         {"unit", variable.unit},
                         {"min", variable.min},
                         {"max", variable.max}});
  Json key_events = Json::array();
  for (const CatalogueKeyEvent& key_event : key_event_catalogue())
    key_events.push_back({{"id", key_event.id}, {"name", key_event.name}});
  return {{"variables", variables}, {"key_events", key_events}};
}

// A range's end as written: whole numbers without a fraction.
std::string number_text(double value) {
  // Whole numbers below 1e15 in size go through long long, so 1234567.0 prints "1234567" and not
  // the stream's six-digit "1.23457e+06"; the bound keeps the cast in range and exact. Fractions,
  // larger values and NaN take the stream's default form.
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  std::ostringstream out;
  out << value;
  return out.str();
}

// Upper-case hex with a "0x" prefix, for example 255 gives "0xFF".
std::string hex_text(std::uint32_t id) {
  std::ostringstream hex;
  hex << "0x" << std::uppercase << std::hex << id;
  return hex.str();
}

std::string catalogue_table() {
  std::ostringstream out;
  out << "Host variables (an element reads one by its id: .source = ID)\n\n";
  // These header widths (5, 7, 27, 29) must match the row widths below, or the columns stop lining
  // up.
  out << std::right << std::setw(5) << "id"
      << "  " << std::left << std::setw(7) << "hex"
      << "  " << std::setw(27) << "name"
      << "  " << std::setw(29) << "unit"
      << "  range\n";
  for (const CatalogueVariable& variable : variable_catalogue())
    out << std::right << std::setw(5) << variable.id << "  " << std::left << std::setw(7)
        << hex_text(variable.id) << "  " << std::setw(27) << variable.name << "  " << std::setw(29)
        << variable.unit << "  " << number_text(variable.min) << " ... " << number_text(variable.max) << '\n';
  out << "\nKey events (a mouse region sends one by its id: mouse_key_event(box, cursor, ID))\n\n";
  // The key event table uses its own widths (7, 9), wider than the variable table's, matched by
  // its rows.
  out << std::right << std::setw(7) << "id"
      << "  " << std::left << std::setw(9) << "hex"
      << "  name\n";
  for (const CatalogueKeyEvent& key_event : key_event_catalogue())
    out << std::right << std::setw(7) << key_event.id << "  " << std::left << std::setw(9)
        << hex_text(key_event.id) << "  " << key_event.name << '\n';
  return out.str();
}

}  // namespace

CommandEntry add_variables_command(CLI::App& app) {
  // The flag lives in a shared_ptr because CLI11 writes it during parsing, after this function has
  // returned; the run callback holds a copy, which keeps it alive.
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "variables", "List the host variables and key events the host knows, for gauge authors");
  command->add_flag("--json", *json, "Print them as one line of JSON");
  // Returns the subcommand together with its action; the action prints one JSON line or the two
  // tables and always exits with 0.
  return {command, [json] {
            if (*json)
              std::cout << json_line(catalogue_json()) << '\n';
            else
              std::cout << catalogue_table();
            return 0;
          }};
}

}  // namespace panel_host
