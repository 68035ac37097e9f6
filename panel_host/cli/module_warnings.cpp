/*
 * Writes each bitmap warning about a loaded module to a stream, one prefixed line each.
 */
#include "module_warnings.h"

#include "core/bitmap_check.h"

namespace panel_host {

void print_module_warnings(const LoadedModule& module, std::ostream& err) {
  for (const std::string& warning : bitmap_warnings(module))
    err << "panel-host: " << module.path() << ": warning: " << warning << '\n';
}

}  // namespace panel_host
