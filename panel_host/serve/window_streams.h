// The event streams of a served panel: per window, the clients that take
// frames as JSON and those that take them binary, so that a screen gets the
// frames of its own window and the messages every window shares (variables,
// keys, replay, ...). A message is encoded once and its bytes shared by all
// the queues that hold it; each client's queue is bounded
// (net::StreamLimits), and the clients of all the windows together are too.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "net/event_publisher.h"
#include "panel_events.h"

namespace panel_host {

class WindowStreams : public PanelEvents {
 public:
  // `limits.most_clients` counts the clients of every window together.
  explicit WindowStreams(net::StreamLimits limits = {}) : limits_(limits) {}

  void open(std::size_t windows) override;
  bool has_clients(std::size_t window) const override;
  void publish(std::size_t window, std::string_view name, std::string_view json) override;
  bool has_frame_clients(std::size_t window, FrameFormat format) const override;
  void publish_frame(std::size_t window, FrameFormat format, std::string message) override;

  // Whether one more client may subscribe.
  bool has_room() const;
  // A new client of `window` taking frames in `format`; empty when there is
  // no room or the streams are closed.
  net::Subscription subscribe(std::size_t window, FrameFormat format = FrameFormat::Text);
  // Every window's clients together.
  net::EventPublisher::Stats stats() const;
  // Ends every stream and takes no more clients.
  void close();

 private:
  // One window's clients, by the format of their frames.
  struct WindowClients {
    std::unique_ptr<net::EventPublisher> json;
    std::unique_ptr<net::EventPublisher> binary;
  };
  net::EventPublisher* publisher(std::size_t window, FrameFormat format) const;

  net::StreamLimits limits_;
  std::vector<WindowClients> windows_;
};

}  // namespace panel_host
