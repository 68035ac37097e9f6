// The page's files, embedded in the executable at build time: nothing is
// read from disk by a request's path.
#pragma once

#include <string_view>

namespace panel_host {

struct EmbeddedAsset {
  std::string_view name;  // relative to the page folder, '/' separated
  std::string_view content_type;
  std::string_view bytes;
};

// The asset called `name`, or null.
const EmbeddedAsset* find_embedded_asset(std::string_view name);

}  // namespace panel_host
