// `panel-host inspect`: a module's records as JSON.
#include <iostream>
#include <memory>

#include "command_options.h"
#include "launch/module_warnings.h"
#include "platform/input_files.h"
#include "report/inspect_report.h"
#include "runtime/host.h"

namespace panel_host {
namespace {

// Parsed arguments of inspect; gauge stays empty when GAUGE is not given.
struct InspectArguments {
  std::string module;
  std::string gauge;
  bool pretty = false;
  bool strict = false;
};

// Checks the module path, loads it, writes its warnings to standard error, then its records to
// standard output; any failure leaves by an exception that main turns into an exit status, so this
// returns 0.
int inspect(const InspectArguments& arguments) {
  check_input_file(arguments.module);
  Host host;
  // The module is a reference held by host, so it is only valid while host lives, which is the
  // rest of this function.
  LoadedModule& module = host.load(arguments.module);
  report_module_warnings(module, arguments.strict, std::cerr);
  const Json records = module_json(module, arguments.gauge);
  // --pretty indents by two spaces; otherwise json_line gives the whole record set on one line.
  std::cout << (arguments.pretty ? records.dump(2) : json_line(records)) << '\n';
  return 0;
}

}  // namespace

// The arguments are shared so that the parser's bindings and the action lambda point at the same
// object after this returns.
CommandEntry add_inspect_command(CLI::App& app) {
  auto arguments = std::make_shared<InspectArguments>();
  CLI::App* command = app.add_subcommand("inspect", "Print a module's records as one line of JSON");
  command->add_option("MODULE", arguments->module, "Gauge module (.gau)")->required();
  command->add_option("GAUGE", arguments->gauge, "Only this gauge");
  command->add_flag("--pretty", arguments->pretty, "Indent the JSON");
  command->add_flag("--strict", arguments->strict,
                    "Treat warnings about the module (bitmaps it lacks, mouse regions outside) as errors");
  return {command, [arguments] { return inspect(*arguments); }};
}

}  // namespace panel_host
