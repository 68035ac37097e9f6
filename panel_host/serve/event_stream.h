// The event stream's clients: each has a queue of Server-Sent Events
// messages. The panel thread queues messages; each client's HTTP thread
// takes them off and writes them, with a heartbeat comment every 5 seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.h"

namespace panel_host {

inline constexpr std::chrono::seconds kHeartbeatInterval{5};
// A client this far behind is dropped (its browser reconnects and starts
// again from a whole frame) rather than let its queue grow without end.
inline constexpr std::size_t kMostQueuedBytes = 64u << 20;
inline constexpr std::size_t kMostEventClients = 32;

// "event: NAME\ndata: JSON\n\n"
std::string event_message(std::string_view name, const Json& data);
// The same with the JSON written already (compact, on one line).
std::string event_message_text(std::string_view name, std::string_view json);

class EventHub {
 public:
  struct Client {
    std::deque<std::string> queue;
    std::size_t queued_bytes = 0;
    bool dropped = false;
    std::chrono::steady_clock::time_point next_heartbeat;
  };

  // A new client, or null when there are kMostEventClients already or the
  // hub is closed.
  std::shared_ptr<Client> subscribe();
  void unsubscribe(const std::shared_ptr<Client>& client);
  bool has_clients() const;

  void send(Client& client, std::string_view name, const Json& data);
  void broadcast(std::string_view name, const Json& data);
  // The same with the JSON written already (compact, on one line).
  void send_text(Client& client, std::string_view name, std::string_view json);
  void broadcast_text(std::string_view name, std::string_view json);

  // The next text to write for `client`: a message, or a heartbeat comment
  // when one is due; empty when the stream is over (hub closed, client
  // dropped).
  std::string next(Client& client);

  // Ends every stream.
  void close();

 private:
  void queue(Client& client, const std::string& message);
  void send_message(Client& client, const std::string& message);
  void broadcast_message(const std::string& message);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Client>> clients_;
  bool closed_ = false;
};

}  // namespace panel_host
