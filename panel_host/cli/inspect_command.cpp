#include <iostream>

#include "commands.h"
#include "launch/module_warnings.h"
#include "launch/session_source.h"
#include "report/inspect_report.h"
#include "runtime/host.h"

namespace panel_host {

int inspect_command(const std::string& module_path, const std::string& gauge, bool pretty) {
  check_input_file(module_path);
  Host host;
  LoadedModule& module = host.load(module_path);
  report_module_warnings(module, false, std::cerr);
  const Json records = module_json(module, gauge);
  std::cout << (pretty ? records.dump(2) : json_line(records)) << '\n';
  return 0;
}

}  // namespace panel_host
