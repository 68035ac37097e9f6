#include "png_region.h"

#include <glib.h>

#include <memory>

#include "core/host_error.h"

namespace panel_host {

std::string encode_png(cairo_surface_t* frame, const FrameRegion& region) {
  cairo_surface_flush(frame);
  const int stride = cairo_image_surface_get_stride(frame);
  unsigned char* first = cairo_image_surface_get_data(frame) +
                         static_cast<std::ptrdiff_t>(region.y) * stride +
                         static_cast<std::ptrdiff_t>(region.x) * 4;
  // A surface over the region's pixels inside the frame: no copy.
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> part(
      cairo_image_surface_create_for_data(first, cairo_image_surface_get_format(frame), region.width,
                                          region.height, stride),
      cairo_surface_destroy);
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      part.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  if (status != CAIRO_STATUS_SUCCESS)
    throw HostError(std::string("encoding a frame as PNG failed: ") + cairo_status_to_string(status));
  return png;
}

std::string base64(std::string_view bytes) {
  const std::unique_ptr<gchar, decltype(&g_free)> text(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
  return text.get();
}

}  // namespace panel_host
