// A WebSocket client for text messages: one connection at a time, read and
// written on the client's own I/O thread. It never reconnects by itself; its
// owner decides when to try again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace panel_host::net {

// ws://HOST:PORT/TARGET
struct WebSocketEndpoint {
  std::string host;  // a name or an address; an IPv6 address without brackets
  std::uint16_t port = 80;
  std::string target = "/";
};

struct WebSocketTimeouts {
  // Name lookup, TCP connection and the upgrade handshake together.
  std::chrono::milliseconds connect{3000};
  // An open connection on which nothing arrives for this long is given up;
  // zero waits for ever.
  std::chrono::milliseconds idle{15000};
  // How long close() waits for the peer to answer its close frame.
  std::chrono::milliseconds close{500};
};

// How an open connection ended.
struct WebSocketEnd {
  enum class Cause { closed_here, closed_by_peer, timed_out, failed };
  Cause cause = Cause::failed;
  std::string detail;  // the peer's close reason, or what went wrong
};

std::string_view cause_name(WebSocketEnd::Cause cause);

struct WebSocketHandlers {
  // Each message received, on the I/O thread. The view lives until it returns.
  std::function<void(std::string_view message)> message;
  // Once for every connection that opened, when it ends, on the I/O thread.
  std::function<void(const WebSocketEnd& end)> ended;
};

class WebSocketClient {
 public:
  explicit WebSocketClient(WebSocketHandlers handlers);
  // Drops the connection without a close handshake; no handler runs after it returns.
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Opens a connection, ending the one that is open first, and waits until
  // it is open or has failed: nullopt when open, else what went wrong
  // ("127.0.0.1:8080: Connection refused"). Never call it from a handler.
  [[nodiscard]] std::optional<std::string> connect(const WebSocketEndpoint& endpoint,
                                                   const WebSocketTimeouts& timeouts = {});
  // Queues a text message; false when no connection is open.
  bool send(std::string text);
  // Closes the open connection with a close handshake (`ended` then reports
  // closed_here), or abandons a connect() in progress. Returns at once.
  void close();

  bool is_open() const;
  // The address and port the open connection reached ("127.0.0.1:8080").
  std::string peer() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace panel_host::net
