// A panel background's bytes as the renderer reads them: checked, decoded,
// made a picture and darkened for night, within a pixel budget.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/host_error.h"
#include "render/bitmap_surfaces.h"
#include "render/pixel_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  panel_host::PixelBudget budget(std::size_t{256} << 20);
  try {
    const panel_host::Surface picture = panel_host::surface_from_bmp({data, size}, budget, "fuzz.bmp");
    const panel_host::Surface night = panel_host::darkened_copy(picture.get(), budget, "fuzz.bmp at night");
  } catch (const panel_host::HostError&) {
  }
  return 0;
}
