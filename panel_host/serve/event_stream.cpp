/*
 * Builds Server-Sent Events messages and passes them from the producing thread to each client's
 * reader thread. Every subscribed client has its own deque guarded by one shared mutex. Sends and
 * broadcasts queue under that lock and wake all waiters through one condition variable. next()
 * blocks the reader until a message, a heartbeat deadline, a drop or close. A client whose queue
 * would pass kMostQueuedBytes is marked dropped and emptied, which ends its stream at its next
 * call to next().
 */
#include "event_stream.h"

#include <algorithm>

namespace panel_host {

// The JSON is pasted after "data: " as given, so it must be one line; a newline would end the data
// field early. Example: name "feed" and json {"a":1} give "event: feed\ndata: {"a":1}\n\n", where
// the blank line closes the event.
std::string event_message_text(std::string_view name, std::string_view json) {
  std::string message = "event: ";
  message += name;
  message += "\ndata: ";
  message += json;
  message += "\n\n";
  return message;
}

// With error_handler_t::replace, invalid UTF-8 in a string is replaced rather than making dump
// throw.
std::string event_message(std::string_view name, const Json& data) {
  // One line of JSON: the dump escapes every newline inside strings.
  return event_message_text(name,
                            data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::shared_ptr<EventHub::Client> EventHub::subscribe() {
  std::lock_guard lock(mutex_);
  // Checked under the lock, so a subscribe after close() gets null rather than a stream that would
  // end at once.
  if (closed_ || clients_.size() >= kMostEventClients) return nullptr;
  auto client = std::make_shared<Client>();
  // The first heartbeat is due one interval after subscribing, not immediately.
  client->next_heartbeat = std::chrono::steady_clock::now() + kHeartbeatInterval;
  clients_.push_back(client);
  return client;
}

void EventHub::unsubscribe(const std::shared_ptr<Client>& client) {
  std::lock_guard lock(mutex_);
  // Removes by pointer identity; the Client itself lives on while the caller still holds its
  // shared_ptr.
  std::erase(clients_, client);
}

bool EventHub::has_clients() const {
  std::lock_guard lock(mutex_);
  return !clients_.empty();
}

void EventHub::queue(Client& client, const std::string& message) {
  // Once dropped, a client takes no more messages, so its queue stays empty.
  if (client.dropped) return;
  // Example: with 60 MiB queued, a 5 MiB message would make 65 MiB, over the 64 MiB limit, so the
  // whole queue is discarded, not just this message, leaving no gap in what the client received.
  if (client.queued_bytes + message.size() > kMostQueuedBytes) {
    client.dropped = true;
    client.queue.clear();
    client.queued_bytes = 0;
    return;
  }
  client.queue.push_back(message);
  client.queued_bytes += message.size();
}

void EventHub::send_message(Client& client, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    queue(client, message);
  }
  // One condition variable serves every client, so all waiters are woken; each rechecks its own
  // queue and goes back to waiting.
  changed_.notify_all();
}

void EventHub::broadcast_message(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    // Queuing for all clients under one lock gives every client the same order of broadcast
    // messages.
    for (const std::shared_ptr<Client>& client : clients_) queue(*client, message);
  }
  changed_.notify_all();
}

void EventHub::send(Client& client, std::string_view name, const Json& data) {
  send_message(client, event_message(name, data));
}

void EventHub::send_text(Client& client, std::string_view name, std::string_view json) {
  send_message(client, event_message_text(name, json));
}

void EventHub::broadcast(std::string_view name, const Json& data) {
  // Skips building the message when nobody listens. A client that subscribes between the check and
  // the queuing misses this message.
  if (has_clients()) broadcast_message(event_message(name, data));
}

void EventHub::broadcast_text(std::string_view name, std::string_view json) {
  if (has_clients()) broadcast_message(event_message_text(name, json));
}

std::string EventHub::next(Client& client) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Checked before the queue, so messages still queued at close or drop are not delivered.
    if (closed_ || client.dropped) return {};
    if (!client.queue.empty()) {
      std::string message = std::move(client.queue.front());
      client.queue.pop_front();
      // Keeps queued_bytes equal to the sum of the queued message sizes, which the limit in
      // queue() relies on.
      client.queued_bytes -= message.size();
      return message;
    }
    const auto now = std::chrono::steady_clock::now();
    // A heartbeat is sent only when the queue is empty; a line starting with ':' is a comment that
    // SSE clients ignore.
    if (now >= client.next_heartbeat) {
      client.next_heartbeat = now + kHeartbeatInterval;
      return ": heartbeat\n\n";
    }
    // Wakes on any notify or at the deadline; a spurious wake just goes round the loop again.
    changed_.wait_until(lock, client.next_heartbeat);
  }
}

void EventHub::close() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a reader between its check and its wait cannot miss it.
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace panel_host
