// `panel-host import`: a FlightGear capture as a script.
#include <iostream>
#include <memory>

#include "command_options.h"
#include "feeds/capture_import.h"

namespace panel_host {

// Registers the import subcommand; the parser writes CAPTURE, --protocol, -o and --rate into one
// ImportOptions, and the returned action passes it to feeds::import_capture with std::cout and
// std::cerr as its streams.
CommandEntry add_import_command(CLI::App& app) {
  // The options sit behind a shared_ptr because the parser fills them at parse time and the action
  // lambda, run later from main, must still reach them after this function returns.
  auto options = std::make_shared<feeds::ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import", "Turn a FlightGear generic-protocol capture into a script of set and wait lines");
  command->add_option("CAPTURE", options->capture, "ASCII records, or binary ones back to back")->required();
  command->add_option("--protocol", options->protocol, "FlightGear protocol file of the capture")->required();
  command->add_option("-o,--output", options->output, "Script file (default: standard output)");
  command->add_option("--rate", options->rate, "Records per second, without a time chunk");
  return {command, [options] { return feeds::import_capture(*options, std::cout, std::cerr); }};
}

}  // namespace panel_host
