// The server's insides, shared by its connection types (private to the
// library: the only header here that includes Boost.Beast).
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/access_policy.h"
#include "net/http_server.h"

namespace panel_host::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// Open while the I/O threads may still take work: answers and stream
// messages from other threads are posted under its lock, so none is posted
// once the server has stopped.
struct Gate {
  std::mutex mutex;
  bool open = true;
};

// A connection the server holds: an HTTP exchange or an event stream.
class Session {
 public:
  virtual ~Session() = default;
  // Ends it from any thread (posted to its own strand).
  virtual void close() = 0;
};

// Every open connection, so that stop() can close them; holding them keeps
// a connection that waits for its answer alive.
class Registry {
 public:
  // False once closing: the caller drops the connection.
  bool add(std::shared_ptr<Session> session);
  void remove(const Session* session);
  std::size_t size() const;
  void close_all();
  void clear();

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const Session*, std::shared_ptr<Session>> sessions_;
  bool closing_ = false;
};

struct Route {
  Access access;
  Handler handler;
};

class ServerCore {
 public:
  explicit ServerCore(ServerConfig server_config);

  // The route for a request, or null; `path_known` tells 405 from 404.
  const Route* find_route(Method method, const std::string& path, bool& path_known) const;
  std::string allowed_methods(const std::string& path) const;
  void accept();
  void run_thread();

  const ServerConfig config;
  asio::io_context io;  // first: destroyed last, after what runs on it
  tcp::acceptor acceptor;
  asio::steady_timer accept_retry;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::map<std::string, std::map<Method, Route>, std::less<>> routes;
  std::optional<Route> fallback;
  std::optional<AccessPolicy> policy;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  Registry registry;
  std::uint16_t port = 0;
  bool started = false;
  bool stopped = false;
  std::vector<std::thread> threads;
  std::mutex threads_mutex;
  std::condition_variable threads_done;
  unsigned running_threads = 0;
};

// Calls `work` on the strand of the session `weak` names, from any thread,
// if both it and the server are still there.
template <class SessionType, class Work>
void post_to(Gate& gate, const std::weak_ptr<SessionType>& weak, Work work) {
  std::lock_guard lock(gate.mutex);
  if (!gate.open) return;
  if (std::shared_ptr<SessionType> session = weak.lock())
    asio::post(session->executor(), [session, work = std::move(work)]() mutable { work(*session); });
}

// A stream client's wake call: runs the session's pump on its strand.
template <class SessionType>
std::function<void()> strand_wake(std::shared_ptr<Gate> gate, std::weak_ptr<SessionType> weak) {
  return [gate = std::move(gate), weak = std::move(weak)] {
    post_to(*gate, weak, [](SessionType& session) { session.pump(); });
  };
}

// The answer a Responder carries to its connection.
class HttpConnection;
class PendingAnswer {
 public:
  PendingAnswer(std::shared_ptr<Gate> gate, std::weak_ptr<HttpConnection> connection)
      : gate_(std::move(gate)), connection_(std::move(connection)) {}
  ~PendingAnswer();
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;

  bool give(Response response);
  bool give(Subscription subscription);
  bool answered() const { return answered_; }

 private:
  std::shared_ptr<Gate> gate_;  // outlives the server
  std::weak_ptr<HttpConnection> connection_;
  std::atomic<bool> answered_ = false;
};

// The connection types: each takes over the socket.
void start_http_connection(ServerCore& core, tcp::socket socket);
void start_event_stream(ServerCore& core, beast::tcp_stream stream, Subscription subscription);
void start_websocket(ServerCore& core, beast::tcp_stream stream, http::request<http::string_body> upgrade,
                     Subscription subscription);

}  // namespace panel_host::net::detail
