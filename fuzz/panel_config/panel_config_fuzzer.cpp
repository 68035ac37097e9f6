// panel.cfg text through the reader: anything but a HostError naming the
// line is a fault.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "common/host_error.h"
#include "panel_file/panel_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    panel_host::parse_panel_config(in, "fuzz/panel.cfg");
  } catch (const panel_host::HostError&) {
  }
  return 0;
}
