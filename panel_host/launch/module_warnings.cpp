#include "module_warnings.h"

#include "common/host_error.h"
#include "runtime/bitmap_check.h"

namespace panel_host {

void report_module_warnings(const LoadedModule& module, bool strict, std::ostream& warnings) {
  for (const std::string& warning : bitmap_warnings(module)) {
    if (strict) throw HostError(module.path() + ": " + warning);
    warnings << "panel-host: " << module.path() << ": warning: " << warning << '\n';
  }
}

}  // namespace panel_host
