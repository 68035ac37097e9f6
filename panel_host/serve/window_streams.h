// The event streams of a served panel: one publisher per window, so that a
// screen gets the frames of its own window and the messages every window
// shares (variables, keys, replay, ...). A message for every window is
// encoded once and its bytes shared by all the queues that hold it; each
// client's queue is bounded (net::StreamLimits), and the clients of all the
// windows together are too.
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

  // Whether one more client may subscribe.
  bool has_room() const;
  // A new client of `window`; empty when there is no room or the streams are
  // closed.
  net::Subscription subscribe(std::size_t window);
  // Every window's clients together.
  net::EventPublisher::Stats stats() const;
  // Ends every stream and takes no more clients.
  void close();

 private:
  net::StreamLimits limits_;
  std::vector<std::unique_ptr<net::EventPublisher>> publishers_;
};

}  // namespace panel_host
