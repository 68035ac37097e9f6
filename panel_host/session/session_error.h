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

// A command stopped between two frames because its front end asked it to
// (a server shutting down).
class SessionStopped : public SessionError {
 public:
  SessionStopped() : SessionError("stopped between frames: the panel is shutting down") {}
};

}  // namespace panel_host
