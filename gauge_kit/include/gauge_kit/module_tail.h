// The module's exported records in one line, outside any namespace:
//
//   GAUGE_KIT_MODULE(kLinkageVersion800, &AirspeedGauge, &ClockGauge);
//
// defines `Linkage` (module id 0x13, module init and deinit that do nothing,
// flags and status 0, the given version, the gauges and the closing null) and
// `ImportTable`, both exported. The version is kLinkageVersion800 for gauges
// of header version 800, kLinkageVersion700 for version 700. The library
// entry, GaugeModuleEntry, comes from the kit (it returns 1); a module that
// wants its own defines it, and the kit's is left out.
#pragma once

#include "gauge_kit/host_interface.h"

namespace gauge_kit {

// Module init and deinit of a module that needs neither.
inline void GAUGE_CALL no_module_work() {}

}  // namespace gauge_kit

// The closing static_assert takes the semicolon after the macro.
#define GAUGE_KIT_MODULE(linkage_version, ...)                                     \
  extern "C" {                                                                     \
  GAUGE_EXPORT constinit auto Linkage = ::gauge_kit::make_linkage(                 \
      {                                                                            \
          .module_id = ::gauge_kit::kModuleId,                                     \
          .module_init = ::gauge_kit::no_module_work,                              \
          .module_deinit = ::gauge_kit::no_module_work,                            \
          .flags = 0,                                                              \
          .status = 0,                                                             \
          .version = (linkage_version),                                            \
      },                                                                           \
      {__VA_ARGS__, nullptr});                                                     \
  GAUGE_EXPORT constinit ::gauge_kit::ImportTable ImportTable = {                  \
      .host_services = {.id = ::gauge_kit::kImportHostServices, .table = nullptr}, \
      .end = {.id = 0, .table = nullptr},                                          \
  };                                                                               \
  }                                                                                \
  static_assert(true)
