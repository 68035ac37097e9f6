#include "module_warnings.h"

#include "core/bitmap_check.h"
#include "core/host_error.h"

namespace panel_host {

void report_module_warnings(const LoadedModule& module, bool strict, std::ostream& warnings) {
  for (const std::string& warning : bitmap_warnings(module)) {
    if (strict) throw HostError(module.path() + ": " + warning);
    warnings << "panel-host: " << module.path() << ": warning: " << warning << '\n';
  }
}

}  // namespace panel_host
