// A module's bitmap resource as the host reads it: the first byte says
// whether it carries the BMP file header (Linux modules) or not (Windows
// resources, whose header the host rebuilds); the rest are its bytes. The
// checked header and the decoder must agree on the size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/host_error.h"
#include "runtime/bitmap_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const gauge_platform::BitmapBytes resource{data + 1, size - 1, (data[0] & 1) != 0};
  const std::vector<std::uint8_t> file = panel_host::bmp_file_from_resource(resource);
  const panel_host::BmpCheck check = panel_host::check_bmp(file);
  try {
    const panel_host::DecodedBitmap bitmap = panel_host::decode_bmp(file);
    if (!check.size || bitmap.width != check.size->width || bitmap.height != check.size->height ||
        bitmap.rgb.size() !=
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 3)
      std::abort();
  } catch (const panel_host::HostError&) {
  }
  return 0;
}
