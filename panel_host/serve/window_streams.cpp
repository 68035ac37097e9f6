#include "window_streams.h"

#include <algorithm>

namespace panel_host {

void WindowStreams::open(std::size_t windows) {
  publishers_.clear();
  for (std::size_t i = 0; i < std::max<std::size_t>(windows, 1); ++i)
    publishers_.push_back(std::make_unique<net::EventPublisher>(limits_));
}

bool WindowStreams::has_clients(std::size_t window) const {
  if (window != kEveryWindow) return window < publishers_.size() && publishers_[window]->has_clients();
  return std::any_of(publishers_.begin(), publishers_.end(),
                     [](const auto& publisher) { return publisher->has_clients(); });
}

void WindowStreams::publish(std::size_t window, std::string_view name, std::string_view json) {
  if (!has_clients(window)) return;
  const net::StreamMessage message = net::StreamMessage::event(name, json);
  if (window != kEveryWindow) {
    if (window < publishers_.size()) publishers_[window]->publish(message);
    return;
  }
  for (const auto& publisher : publishers_) publisher->publish(message);
}

bool WindowStreams::has_room() const {
  return stats().clients < limits_.most_clients;
}

net::Subscription WindowStreams::subscribe(std::size_t window) {
  if (window >= publishers_.size() || !has_room()) return {};
  return publishers_[window]->subscribe();
}

net::EventPublisher::Stats WindowStreams::stats() const {
  net::EventPublisher::Stats total;
  for (const auto& publisher : publishers_) {
    const net::EventPublisher::Stats stats = publisher->stats();
    total.clients += stats.clients;
    total.queued_bytes += stats.queued_bytes;
    total.dropped += stats.dropped;
  }
  return total;
}

void WindowStreams::close() {
  for (const auto& publisher : publishers_) publisher->close();
}

}  // namespace panel_host
