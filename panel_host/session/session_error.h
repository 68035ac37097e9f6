// A command the session cannot carry out: no such instance, a placeholder,
// a service a gauge does not take. `what()` says why.
#pragma once

#include <stdexcept>
#include <string>

namespace panel_host {

class SessionError : public std::runtime_error {
 public:
  explicit SessionError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace panel_host
