// Where the panel side's messages go: the event streams of one window's
// screen, or of every window. The panel side writes each message's JSON
// once and never sees a client; the publishing side (WindowStreams) does the
// rest.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

namespace panel_host {

class PanelEvents {
 public:
  // As a window: the clients of every window.
  static constexpr std::size_t kEveryWindow = std::numeric_limits<std::size_t>::max();

  virtual ~PanelEvents() = default;
  // How many windows there are, told once by the panel thread before any
  // other call.
  virtual void open(std::size_t windows) = 0;
  // Whether a stream of `window` (or any, with kEveryWindow) is open.
  virtual bool has_clients(std::size_t window) const = 0;
  // An event called `name` whose data is one line of JSON, to the clients of
  // `window` (or of every window); any thread.
  virtual void publish(std::size_t window, std::string_view name, std::string_view json) = 0;
};

}  // namespace panel_host
