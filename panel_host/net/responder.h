// The answer to one request, given later from any thread: a handler may keep
// a copy (say, in work posted to another thread) and answer from there while
// the I/O threads go on serving others.
#pragma once

#include <memory>

#include "net/event_publisher.h"
#include "net/http_message.h"

namespace panel_host::net {

namespace detail {
class PendingAnswer;
}

// Copies share one answer: the first send or stream wins and later ones
// return false. When the last copy goes without an answer, the client gets a
// 500 error. Answering a client that hung up does nothing.
class Responder {
 public:
  explicit Responder(std::shared_ptr<detail::PendingAnswer> pending) : pending_(std::move(pending)) {}

  bool send(Response response) const;
  // Turns the connection into an event stream fed by `subscription`: a
  // WebSocket when the request asked to upgrade, Server-Sent Events
  // otherwise. An empty subscription answers 503 (too many streams).
  bool stream(Subscription subscription) const;
  bool answered() const;

 private:
  std::shared_ptr<detail::PendingAnswer> pending_;
};

}  // namespace panel_host::net
