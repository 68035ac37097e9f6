/*
 * Gathers a module's bitmap faults, then its mouse-region faults, and prints each one as a
 * warning; when strict, the first fault throws instead, so nothing is printed before it.
 */
#include "module_warnings.h"

#include "common/host_error.h"
#include "runtime/bitmap_check.h"
#include "runtime/mouse_check.h"

namespace panel_host {

void report_module_warnings(const LoadedModule& module, bool strict, std::ostream& warnings) {
  std::vector<std::string> faults = bitmap_warnings(module);
  for (std::string& fault : mouse_region_warnings(module)) faults.push_back(std::move(fault));
  for (const std::string& fault : faults) {
    if (strict) throw HostError(module.path() + ": " + fault);
    warnings << "panel-host: " << module.path() << ": warning: " << fault << '\n';
  }
}

}  // namespace panel_host
