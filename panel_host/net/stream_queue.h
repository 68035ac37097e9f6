// The publisher's side of a client and what its connection takes from it
// (private to the library).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/event_publisher.h"

namespace panel_host::net::detail {

struct Subscriber {
  enum class State { Open, Dropped, Closed };

  std::mutex mutex;
  std::deque<StreamMessage> queue;
  std::size_t queued_bytes = 0;
  State state = State::Open;
  // Set by the connection that streams this client: called, outside the
  // lock, when there is something new to write or the stream must end.
  std::function<void()> wake;
  bool wake_due = false;  // called and not yet followed by a take
};

struct PublisherState {
  explicit PublisherState(StreamLimits stream_limits) : limits(stream_limits) {}

  const StreamLimits limits;
  mutable std::mutex mutex;  // before any Subscriber::mutex
  std::vector<std::shared_ptr<Subscriber>> clients;
  bool closed = false;
  std::uint64_t dropped = 0;
};

// What a stream's connection does with its client.
struct StreamAccess {
  static const std::shared_ptr<Subscriber>& subscriber(const Subscription& subscription) {
    return subscription.subscriber_;
  }
  static const StreamLimits& limits(const Subscription& subscription) {
    return subscription.publisher_->limits;
  }
};

// Installs the connection's wake call; calls it at once when messages are
// already queued.
void attach(Subscriber& subscriber, std::function<void()> wake);

// Moves queued messages into `taken` (one at least, more while they fit in
// `most_bytes`) and returns the state; the wake call is due again after.
Subscriber::State take(Subscriber& subscriber, std::vector<StreamMessage>& taken, std::size_t most_bytes);

}  // namespace panel_host::net::detail
