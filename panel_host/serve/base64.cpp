/*
 * Encodes bytes with GLib's g_base64_encode and copies the text out; the unique_ptr frees GLib's
 * buffer with g_free.
 */
#include "base64.h"

#include <glib.h>

#include <memory>

namespace panel_host {

std::string base64(std::string_view bytes) {
  const std::unique_ptr<gchar, decltype(&g_free)> text(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
  return text.get();
}

}  // namespace panel_host
