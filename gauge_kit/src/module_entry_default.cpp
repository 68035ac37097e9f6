// The library entry of a module that defines none: it does nothing and
// returns 1 for every reason. gauge_kit_add_module links it from a static
// library after the module's own objects, so the linker takes it only when
// the module leaves GaugeModuleEntry undefined.
#include "gauge_kit/host_interface.h"

extern "C" std::int32_t GAUGE_CALL GaugeModuleEntry(void*, std::uint32_t, void*) {
  return 1;
}
