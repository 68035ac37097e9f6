// Messages pushed to every open event stream, Server-Sent Events and
// WebSocket alike. A message is encoded once and its bytes are shared by
// every client's queue; a client whose queue outgrows its bound is dropped
// (its connection closed, its queue freed) instead of holding memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace panel_host::net {

namespace detail {
struct PublisherState;
struct Subscriber;
struct StreamAccess;
}  // namespace detail

struct StreamLimits {
  std::size_t most_clients = 32;
  // Unsent bytes a client may have queued before it is dropped. One message
  // is always taken into an empty queue, however large.
  std::size_t most_queued_bytes = 4u << 20;
  // A comment line on quiet Server-Sent Events streams; WebSocket clients
  // are pinged after twice this long without hearing from them.
  std::chrono::milliseconds heartbeat{5000};
};

class StreamMessage {
 public:
  // A named event whose data is JSON text: "event: NAME\ndata: DATA\n\n" on
  // an event stream, the text frame {"event":"NAME","data":DATA} on a
  // WebSocket. NAME is letters, digits, '-', '_' and '.' (else
  // std::invalid_argument).
  static StreamMessage event(std::string_view name, std::string_view data);
  // A binary WebSocket frame; event-stream clients do not get it.
  static StreamMessage binary(std::string bytes);

  bool is_binary() const { return event_stream_text_ == nullptr; }
  // The encodings, shared by every queue that holds this message.
  const std::shared_ptr<const std::string>& event_stream_text() const { return event_stream_text_; }
  const std::shared_ptr<const std::string>& websocket_payload() const { return websocket_payload_; }
  // What it counts against a client's queue bound.
  std::size_t queued_size() const;

 private:
  std::shared_ptr<const std::string> event_stream_text_;
  std::shared_ptr<const std::string> websocket_payload_;
};

// One client's place among the publisher's streams. Move-only: destroying it
// (or the stream it was handed to ending) removes the client. An empty
// Subscription is what subscribe() gives when no place is left.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept;
  ~Subscription();

  explicit operator bool() const { return subscriber_ != nullptr; }
  // Queues a message for this client alone (a new client's first state,
  // however large: a whole picture); it counts against the bound of the
  // messages published after it.
  void send(const StreamMessage& message);

 private:
  friend class EventPublisher;
  friend struct detail::StreamAccess;
  Subscription(std::shared_ptr<detail::PublisherState> publisher,
               std::shared_ptr<detail::Subscriber> subscriber);
  void leave();

  std::shared_ptr<detail::PublisherState> publisher_;
  std::shared_ptr<detail::Subscriber> subscriber_;
};

class EventPublisher {
 public:
  struct Stats {
    std::size_t clients = 0;
    std::size_t queued_bytes = 0;  // over every client's queue
    std::uint64_t dropped = 0;     // clients dropped for falling behind, ever
  };

  explicit EventPublisher(StreamLimits limits = {});
  ~EventPublisher();  // closes
  EventPublisher(const EventPublisher&) = delete;
  EventPublisher& operator=(const EventPublisher&) = delete;

  // A new client, or an empty Subscription when most_clients are open or
  // the publisher is closed. Hand it to Responder::stream.
  Subscription subscribe();
  // Queues `message` for every client; any thread.
  void publish(const StreamMessage& message);
  bool has_clients() const;
  Stats stats() const;
  const StreamLimits& limits() const;
  // Ends every stream and takes no more clients.
  void close();

 private:
  std::shared_ptr<detail::PublisherState> state_;
};

}  // namespace panel_host::net
