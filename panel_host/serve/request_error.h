// A request the session refuses: an HTTP status and the reason.
#pragma once

#include <string>

namespace panel_host {

struct RequestError {
  int status;
  std::string message;
};

}  // namespace panel_host
