// Where the panel side's messages go: the event streams of one window's
// screen, or of every window; a window's frames in the format each client
// asked for. The panel side writes each message's JSON
// once and never sees a client; the publishing side (WindowStreams) does the
// rest.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace panel_host {

// How a stream client takes its `frame` messages: JSON with PNG regions (an
// event stream, a WebSocket's text frames), or binary WebSocket messages
// with the changed pixels.
enum class FrameFormat { Text, Binary };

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
  // Whether a stream of `window` takes its frames in `format`.
  virtual bool has_frame_clients(std::size_t window, FrameFormat format) const = 0;
  // A `frame` message (JSON text, or the binary message) to the clients of
  // `window` that take that format.
  virtual void publish_frame(std::size_t window, FrameFormat format, std::string message) = 0;
};

}  // namespace panel_host
