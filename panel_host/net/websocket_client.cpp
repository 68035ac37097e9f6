/*
 * Runs a WebSocket client on one private io_context thread: public calls post their work to that
 * thread, and every Connection field is touched only there. connect() creates a Connection, posts
 * start(), and blocks on its promise, which answer() sets at most once: nullopt from opened(), or
 * a text from connect_failed() or the destructor. Once open, read() loops, handing each message to
 * the handler until finish() reports the end. send() feeds an outbox that write_next() drains one
 * write at a time. Other threads read only open_ (atomic) and peer_ (under a mutex).
 */
#include "websocket_client.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace panel_host::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// A message larger than this ends the connection rather than the memory.
constexpr std::size_t kLargestMessage = std::size_t{1} << 20;

// Keeps one decimal place: 300 ms gives "0.3 s" and 1500 ms gives "1.5 s".
std::string seconds(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

// A colon marks an IPv6 address, which is bracketed: "::1" and 8080 give "[::1]:8080".
std::string host_and_port(const std::string& host, std::uint16_t port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The errors that mean the peer went away without a close frame; finish() reports them as "the
// peer dropped the connection (...)".
bool is_dropped(const error_code& error) {
  return error == asio::error::eof || error == beast::http::error::end_of_stream ||
         error == asio::error::connection_reset || error == asio::error::broken_pipe;
}

// One connection, from its first step to its end; touched on the I/O thread only.
struct Connection {
  // Every I/O object is bound to the client's io_context, so all of their handlers run on its one
  // thread.
  explicit Connection(asio::io_context& io)
      : resolver(io), stream(io), connect_deadline(io), close_deadline(io) {}

  tcp::resolver resolver;
  websocket::stream<beast::tcp_stream> stream;
  asio::steady_timer connect_deadline;
  asio::steady_timer close_deadline;
  beast::flat_buffer buffer;
  websocket::response_type response;
  std::deque<std::string> outbox;
  WebSocketTimeouts timeouts;
  std::string where;  // host:port as asked
  std::string peer;   // address:port reached
  // answered guards this promise, because a second set_value would throw.
  std::promise<std::optional<std::string>> answer;
  bool answered = false;
  bool open = false;
  // While true, outbox.front() is the message being written; its handler pops it.
  bool writing = false;
  bool closing = false;    // close() or a new connect() ends it
  bool abandoned = false;  // connecting given up
  bool timed_out = false;  // ... because the connect timeout ran out
  bool ended = false;
};

}  // namespace

// The return after the switch covers values outside the enum.
std::string_view cause_name(WebSocketEnd::Cause cause) {
  switch (cause) {
    case WebSocketEnd::Cause::closed_here:
      return "closed here";
    case WebSocketEnd::Cause::closed_by_peer:
      return "closed by the peer";
    case WebSocketEnd::Cause::timed_out:
      return "timed out";
    case WebSocketEnd::Cause::failed:
      return "failed";
  }
  return "failed";
}

class WebSocketClient::Impl {
 public:
  // The work guard keeps run() from returning while no operation is pending, so work posted later
  // by connect, send or close still runs.
  explicit Impl(WebSocketHandlers handlers)
      : handlers_(std::move(handlers)), work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

  ~Impl() {
    // Runs on the I/O thread: a connect still waiting is answered, and the socket is closed
    // without a handshake. stop() then keeps any further handler from running, so `ended` is not
    // reported.
    asio::post(io_, [this] {
      if (current_) {
        answer(*current_, "the client was shut down");
        current_->closing = true;
        abandon(*current_);
      }
      io_.stop();
    });
    thread_.join();
    // Released after join(), when no handler can still use it.
    current_.reset();
  }

  // Blocks until the posted start() leads to an answer. Called from a handler, it would block the
  // I/O thread that start() needs.
  std::optional<std::string> connect(const WebSocketEndpoint& endpoint, const WebSocketTimeouts& timeouts) {
    auto connection = std::make_shared<Connection>(io_);
    connection->timeouts = timeouts;
    connection->where = host_and_port(endpoint.host, endpoint.port);
    std::future<std::optional<std::string>> answer = connection->answer.get_future();
    asio::post(io_, [this, connection, endpoint] { start(connection, endpoint); });
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return connection->where + ": the client was shut down";
    }
  }

  bool send(std::string text) {
    // open_ may be stale here, so the posted step checks again. A message posted after the end is
    // dropped even though true was returned; `ended` tells the owner.
    if (!open_) return false;
    asio::post(io_, [this, text = std::move(text)]() mutable {
      const std::shared_ptr<Connection> c = current_;
      // Ended meanwhile: `ended` tells the owner.
      if (!c || !c->open || c->closing) return;
      c->outbox.push_back(std::move(text));
      // A write starts only when none is in flight; write_next's handler continues the chain, so
      // frames never overlap.
      if (!c->writing) write_next(c);
    });
    return true;
  }

  void close() {
    asio::post(io_, [this] {
      const std::shared_ptr<Connection> c = current_;
      if (!c || c->closing) return;
      // Not yet open means a connect is in progress. Abandoning it makes the pending step fail,
      // and connect_failed answers "connecting was abandoned".
      if (!c->open) {
        c->abandoned = true;
        abandon(*c);
        return;
      }
      c->closing = true;
      // What waits is not sent; a message being written is finished first.
      c->outbox.erase(c->outbox.begin() + (c->writing ? 1 : 0), c->outbox.end());
      // During a write, write_next's handler starts the close once that write completes.
      if (!c->writing) start_close(c);
    });
  }

  bool is_open() const { return open_; }

  std::string peer() const {
    const std::lock_guard lock(peer_mutex_);
    return peer_;
  }

 private:
  // Pending resolve, connect, handshake or read operations then complete with errors, which lead
  // into connect_failed() or finish().
  static void abandon(Connection& c) {
    c.resolver.cancel();
    beast::get_lowest_layer(c.stream).close();
  }

  static void answer(Connection& c, std::optional<std::string> error) {
    if (c.answered) return;
    c.answered = true;
    c.answer.set_value(std::move(error));
  }

  void start(const std::shared_ptr<Connection>& c, const WebSocketEndpoint& endpoint) {
    // The previous connection is dropped without a handshake. Because it is marked closing, its
    // failing read makes finish() report closed_here.
    if (current_) {
      current_->closing = true;
      abandon(*current_);
      open_ = false;
    }
    current_ = c;
    c->connect_deadline.expires_after(c->timeouts.connect);
    c->connect_deadline.async_wait([c](const error_code& error) {
      // error is set when opened() or connect_failed() cancels the timer. Otherwise, the timer
      // marks the connection so that the pending step fails as a timeout.
      if (error || c->open || c->answered) return;
      c->timed_out = c->abandoned = true;
      abandon(*c);
    });
    c->resolver.async_resolve(
        endpoint.host, std::to_string(endpoint.port),
        [this, c, endpoint](const error_code& error, const tcp::resolver::results_type& found) {
          // abandoned is checked too, because a step can succeed just after the connection was
          // given up.
          if (error || c->abandoned) return connect_failed(c, error);
          beast::get_lowest_layer(c->stream).async_connect(
              found, [this, c, endpoint](const error_code& connect_error, const tcp::endpoint& reached) {
                if (connect_error || c->abandoned) return connect_failed(c, connect_error);
                // The address actually reached, which can differ from the host as asked, such as a
                // name.
                c->peer = host_and_port(reached.address().to_string(), reached.port());
                c->stream.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
                  request.set(beast::http::field::user_agent, "panel-host");
                }));
                // A larger incoming message fails the read with message_too_big.
                c->stream.read_message_max(kLargestMessage);
                c->stream.async_handshake(c->response, host_and_port(endpoint.host, endpoint.port),
                                          endpoint.target,
                                          [this, c, endpoint](const error_code& handshake_error) {
                                            if (handshake_error || c->abandoned)
                                              return connect_failed(c, handshake_error, endpoint.target);
                                            opened(c);
                                          });
              });
        });
  }

  void connect_failed(const std::shared_ptr<Connection>& c, const error_code& error,
                      const std::string& target = {}) {
    c->connect_deadline.cancel();
    std::string why;
    // timed_out is tested before abandoned, because the deadline sets both.
    if (c->timed_out)
      why = c->where + ": no answer within " + seconds(c->timeouts.connect);
    else if (c->abandoned)
      why = c->where + ": connecting was abandoned";
    else if (error == websocket::error::upgrade_declined)
      why = c->where + target + ": the server refused the WebSocket upgrade (HTTP " +
            std::to_string(c->response.result_int()) + ")";
    else
      why = c->where + ": " + error.message();
    abandon(*c);
    // The connection is reset only if it is still current, because a newer connect may have
    // replaced it.
    if (current_ == c) current_.reset();
    answer(*c, why);
  }

  void opened(const std::shared_ptr<Connection>& c) {
    c->connect_deadline.cancel();
    // Starts from Beast's client defaults. The close handshake waits timeouts.close, and an idle
    // time of zero disables the idle limit. Without keep-alive pings, a silent peer ends with
    // beast::error::timeout.
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeout.handshake_timeout = c->timeouts.close;
    timeout.idle_timeout = c->timeouts.idle.count() > 0
                               ? beast::websocket::stream_base::duration(c->timeouts.idle)
                               : websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    c->stream.set_option(timeout);
    c->open = true;
    open_ = true;
    {
      const std::lock_guard lock(peer_mutex_);
      peer_ = c->peer;
    }
    // connect() returns before the first read is started.
    answer(*c, std::nullopt);
    read(c);
  }

  void read(const std::shared_ptr<Connection>& c) {
    c->stream.async_read(c->buffer, [this, c](const error_code& error, std::size_t) {
      if (error) return finish(c, error);
      const auto bytes = c->buffer.cdata();
      if (handlers_.message)
        handlers_.message(std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
      // The buffer is cleared only after the handler returns, so the view stays valid during the
      // call.
      c->buffer.clear();
      read(c);
    });
  }

  void write_next(const std::shared_ptr<Connection>& c) {
    c->writing = true;
    c->stream.text(true);
    // The message stays in the deque until this write completes. push_back keeps references to
    // existing deque elements valid, so the buffer stays valid.
    c->stream.async_write(asio::buffer(c->outbox.front()), [this, c](const error_code& error, std::size_t) {
      c->writing = false;
      if (error) return finish(c, error);
      c->outbox.pop_front();
      if (c->closing) return start_close(c);
      if (!c->outbox.empty()) write_next(c);
    });
  }

  void start_close(const std::shared_ptr<Connection>& c) {
    // A peer that never answers the close frame is dropped after the wait.
    c->close_deadline.expires_after(c->timeouts.close + std::chrono::milliseconds(100));
    c->close_deadline.async_wait([c](const error_code& error) {
      if (!error && !c->ended) beast::get_lowest_layer(c->stream).close();
    });
    // The result is ignored, because the pending read then ends with an error and finish() reports
    // it.
    c->stream.async_close(websocket::close_code::normal, [](const error_code&) {});
  }

  // The read loop ends here, whatever ended the connection.
  void finish(const std::shared_ptr<Connection>& c, const error_code& error) {
    // ended ensures one report for each connection, whatever error arrives next.
    if (c->ended) return;
    c->ended = true;
    c->open = false;
    if (current_ == c) {
      current_.reset();
      open_ = false;
    }
    c->close_deadline.cancel();
    WebSocketEnd end;
    // closing takes precedence over any read error, so close() and a replacing connect() always
    // report closed_here.
    if (c->closing) {
      end = {WebSocketEnd::Cause::closed_here, "closed"};
    } else if (error == websocket::error::closed) {
      const websocket::close_reason& reason = c->stream.reason();
      end = {WebSocketEnd::Cause::closed_by_peer,
             reason.reason.empty() ? "close code " + std::to_string(reason.code)
                                   : std::string(reason.reason.data(), reason.reason.size())};
    } else if (error == beast::error::timeout) {
      end = {WebSocketEnd::Cause::timed_out, "nothing arrived for " + seconds(c->timeouts.idle)};
    } else if (error == websocket::error::message_too_big) {
      end = {WebSocketEnd::Cause::failed,
             "a message larger than " + std::to_string(kLargestMessage >> 20) + " MiB"};
    } else if (is_dropped(error)) {
      end = {WebSocketEnd::Cause::failed, "the peer dropped the connection (" + error.message() + ")"};
    } else {
      end = {WebSocketEnd::Cause::failed, error.message()};
    }
    // The socket is closed in every case, including on a timeout or a failure.
    beast::get_lowest_layer(c->stream).close();
    if (handlers_.ended) handlers_.ended(end);
  }

  WebSocketHandlers handlers_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  // Owned by the I/O thread; other threads see only open_ and a copy of peer_.
  std::shared_ptr<Connection> current_;  // I/O thread only
  std::atomic<bool> open_ = false;
  mutable std::mutex peer_mutex_;
  std::string peer_;
  // Declared last, so the thread starts after every other member exists, and it is destroyed
  // before them.
  std::thread thread_;
};

WebSocketClient::WebSocketClient(WebSocketHandlers handlers)
    : impl_(std::make_unique<Impl>(std::move(handlers))) {}
WebSocketClient::~WebSocketClient() = default;

std::optional<std::string> WebSocketClient::connect(const WebSocketEndpoint& endpoint,
                                                    const WebSocketTimeouts& timeouts) {
  return impl_->connect(endpoint, timeouts);
}
bool WebSocketClient::send(std::string text) {
  return impl_->send(std::move(text));
}
void WebSocketClient::close() {
  impl_->close();
}
bool WebSocketClient::is_open() const {
  return impl_->is_open();
}
std::string WebSocketClient::peer() const {
  return impl_->peer();
}

}  // namespace panel_host::net
