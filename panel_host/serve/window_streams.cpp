/*
 * Keeps two EventPublishers for each window, one for clients that take frames as JSON events and
 * one for clients that take binary frames, all built with the same limits. Shared messages are
 * encoded once and handed to both publishers of one window or of every window; a frame goes only
 * to the publisher of its window and format. A new subscription is refused once the clients of all
 * the publishers together reach most_clients. Until open() is called the list of windows is empty,
 * so nothing is published and subscribe() returns an empty subscription.
 */
#include "window_streams.h"

#include <algorithm>

namespace panel_host {

void WindowStreams::open(std::size_t windows) {
  // Reopening destroys the previous publishers.
  windows_.clear();
  // At least one window is made, so open(0) still yields one pair of publishers.
  for (std::size_t i = 0; i < std::max<std::size_t>(windows, 1); ++i)
    windows_.push_back(
        {std::make_unique<net::EventPublisher>(limits_), std::make_unique<net::EventPublisher>(limits_)});
}

net::EventPublisher* WindowStreams::publisher(std::size_t window, FrameFormat format) const {
  // An index out of range, including kEveryWindow, gives null, which callers treat as having no
  // clients.
  if (window >= windows_.size()) return nullptr;
  return format == FrameFormat::Text ? windows_[window].json.get() : windows_[window].binary.get();
}

bool WindowStreams::has_frame_clients(std::size_t window, FrameFormat format) const {
  const net::EventPublisher* clients = publisher(window, format);
  return clients != nullptr && clients->has_clients();
}

bool WindowStreams::has_clients(std::size_t window) const {
  if (window != kEveryWindow)
    return has_frame_clients(window, FrameFormat::Text) || has_frame_clients(window, FrameFormat::Binary);
  for (std::size_t i = 0; i < windows_.size(); ++i)
    if (has_clients(i)) return true;
  return false;
}

void WindowStreams::publish(std::size_t window, std::string_view name, std::string_view json) {
  // Nothing is encoded when no one listens. The one StreamMessage goes to both formats, because
  // binary clients also receive the shared text messages.
  if (!has_clients(window)) return;
  const net::StreamMessage message = net::StreamMessage::event(name, json);
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (window != kEveryWindow && i != window) continue;
    windows_[i].json->publish(message);
    windows_[i].binary->publish(message);
  }
}

void WindowStreams::publish_frame(std::size_t window, FrameFormat format, std::string message) {
  net::EventPublisher* clients = publisher(window, format);
  // A frame nobody takes is dropped unwrapped; a binary frame's bytes are moved into the message
  // rather than copied.
  if (clients == nullptr || !clients->has_clients()) return;
  clients->publish(format == FrameFormat::Text ? net::StreamMessage::event("frame", message)
                                               : net::StreamMessage::binary(std::move(message)));
}

bool WindowStreams::has_room() const {
  // Counts the clients of every window and format; with most_clients at 8 and 8 clients anywhere,
  // the next one is refused.
  return stats().clients < limits_.most_clients;
}

net::Subscription WindowStreams::subscribe(std::size_t window, FrameFormat format) {
  net::EventPublisher* clients = publisher(window, format);
  // An unknown window or a full panel gives an empty subscription.
  if (clients == nullptr || !has_room()) return {};
  return clients->subscribe();
}

net::EventPublisher::Stats WindowStreams::stats() const {
  net::EventPublisher::Stats total;
  for (const WindowClients& clients : windows_)
    for (const net::EventPublisher* publisher : {clients.json.get(), clients.binary.get()}) {
      const net::EventPublisher::Stats stats = publisher->stats();
      total.clients += stats.clients;
      total.queued_bytes += stats.queued_bytes;
      total.dropped += stats.dropped;
    }
  return total;
}

void WindowStreams::close() {
  for (const WindowClients& clients : windows_) {
    clients.json->close();
    clients.binary->close();
  }
}

}  // namespace panel_host
