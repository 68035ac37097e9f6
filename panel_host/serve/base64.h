// Bytes as base64 text, for pictures in the event stream.
#pragma once

#include <string>
#include <string_view>

namespace panel_host {

std::string base64(std::string_view bytes);

}  // namespace panel_host
