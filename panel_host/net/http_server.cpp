/*
 * Runs the listener and I/O threads behind Server, and keeps the Registry of live sessions that
 * stop() closes. Routes go into ServerCore before start(). start() resolves the bind address,
 * binds the acceptor, builds the access policy and runs io_threads threads on one io_context, with
 * accepts chained on the acceptor's strand. Each accepted socket gets its own strand and a
 * connection, unless the connection cap is reached. stop() closes the acceptor and every session,
 * waits up to kStopGrace for the threads to run out of work, stops the loop otherwise, joins,
 * shuts the answer gate and releases the sessions.
 */
#include "net/http_server.h"

#include <boost/asio/strand.hpp>
#include <chrono>

#include "net/server_core.h"

namespace panel_host::net {
namespace detail {
namespace {

// How long a failed accept waits before the next try.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// How long stop() lets connections close before it abandons them.
constexpr std::chrono::seconds kStopGrace{1};

// "[::1]" becomes "::1". "[]" is only two characters and is left as it is.
std::string without_brackets(std::string_view address) {
  if (address.size() > 2 && address.front() == '[' && address.back() == ']')
    return std::string(address.substr(1, address.size() - 2));
  return std::string(address);
}

// An address holding ':' is an IPv6 literal and is bracketed for use in a URL: "::1" becomes
// "[::1]".
std::string host_form(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A literal address is used as it is. Anything else goes through a blocking resolve, and the first
// result is taken.
tcp::endpoint listening_endpoint(asio::io_context& io, const std::string& address, std::uint16_t port) {
  boost::system::error_code error;
  const asio::ip::address ip = asio::ip::make_address(without_brackets(address), error);
  if (!error) return {ip, port};
  tcp::resolver resolver(io);
  const tcp::resolver::results_type found = resolver.resolve(address, std::to_string(port), error);
  if (error || found.empty())
    throw ServerError("cannot listen on " + address +
                      ": it is not an address, nor a name that resolves to one");
  return found.begin()->endpoint();
}

}  // namespace

// ---- the connections held

bool Registry::add(std::shared_ptr<Session> session) {
  std::lock_guard lock(mutex_);
  // Once close_all has run, new sessions are refused, so none slips in during stop.
  if (closing_) return false;
  const Session* key = session.get();
  sessions_.emplace(key, std::move(session));
  return true;
}

void Registry::remove(const Session* session) {
  // Declared before the lock, so it is destroyed after the lock; a session's last reference and
  // its destructor never run under mutex_.
  std::shared_ptr<Session> removed;
  std::lock_guard lock(mutex_);
  if (const auto it = sessions_.find(session); it != sessions_.end()) {
    removed = std::move(it->second);  // released after the lock
    sessions_.erase(it);
  }
}

std::size_t Registry::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void Registry::close_all() {
  // The copies keep each session alive, and close() is called after mutex_ is released.
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (const auto& [key, session] : sessions_) open.push_back(session);
  }
  for (const std::shared_ptr<Session>& session : open) session->close();
}

void Registry::clear() {
  // Same order as remove: the released sessions are destroyed after the lock is let go.
  std::unordered_map<const Session*, std::shared_ptr<Session>> released;
  std::lock_guard lock(mutex_);
  released.swap(sessions_);
}

// ---- the core

ServerCore::ServerCore(ServerConfig server_config)
    : config(std::move(server_config)),
      io(static_cast<int>(std::max(1u, config.io_threads))),
      acceptor(asio::make_strand(io)),
      accept_retry(acceptor.get_executor()) {}

const Route* ServerCore::find_route(Method method, const std::string& path, bool& path_known) const {
  const auto found = routes.find(path);
  // path_known lets the caller choose 405 (path named, method not) over 404.
  path_known = found != routes.end();
  if (path_known) {
    // HEAD looks up the GET route, so a GET route answers HEAD.
    const Method wanted = method == Method::Head ? Method::Get : method;
    if (const auto route = found->second.find(wanted); route != found->second.end()) return &route->second;
    return nullptr;
  }
  // Paths that no route names fall back only for GET and HEAD; any other method gets null.
  if (fallback && (method == Method::Get || method == Method::Head)) return &*fallback;
  return nullptr;
}

std::string ServerCore::allowed_methods(const std::string& path) const {
  std::string allowed;
  if (const auto found = routes.find(path); found != routes.end())
    for (const auto& [method, route] : found->second) {
      if (!allowed.empty()) allowed += ", ";
      allowed += method_name(method);
      // Each GET also lists HEAD, matching find_route. A path with GET and POST lists both and
      // HEAD, in the inner map's order.
      if (method == Method::Get) allowed += ", HEAD";
    }
  return allowed;
}

void ServerCore::accept() {
  // Each accepted socket gets a new strand of its own.
  acceptor.async_accept(asio::make_strand(io), [this](boost::system::error_code error, tcp::socket socket) {
    // After stop has closed the acceptor, the chain ends here without re-arming.
    if (!acceptor.is_open()) return;
    if (error) {
      // Out of file descriptors, say: try again shortly rather than spin.
      accept_retry.expires_after(kAcceptRetry);
      accept_retry.async_wait([this](boost::system::error_code waited) {
        if (!waited && acceptor.is_open()) accept();
      });
      return;
    }
    // At the cap, the socket goes out of scope and is closed without an answer.
    if (registry.size() < config.limits.most_connections) {
      // A failure to set no_delay is ignored; the connection proceeds.
      socket.set_option(tcp::no_delay(true), error);
      start_http_connection(*this, std::move(socket));
    }
    accept();
  });
}

void ServerCore::run_thread() {
  io.run();
  std::lock_guard lock(threads_mutex);
  // Counted down under threads_mutex, so stop's wait sees each thread that has left run().
  --running_threads;
  threads_done.notify_all();
}

}  // namespace detail

// ---- the server

Server::Server(ServerConfig config) : core_(std::make_unique<detail::ServerCore>(std::move(config))) {}

Server::~Server() {
  stop();
}

void Server::route(Method method, std::string path, Access access, Handler handler) {
  if (core_->started) throw std::logic_error("routes are set before the server starts");
  if (!path.starts_with('/')) throw std::invalid_argument("a route's path starts with '/': " + path);
  // A second route for the same method and path replaces the first.
  core_->routes[std::move(path)].insert_or_assign(method, detail::Route{access, std::move(handler)});
}

void Server::fallback(Handler handler) {
  if (core_->started) throw std::logic_error("routes are set before the server starts");
  // Registered as Watch, so a read-only server still serves it.
  core_->fallback = detail::Route{Access::Watch, std::move(handler)};
}

void Server::start() {
  namespace asio = detail::asio;
  detail::ServerCore& core = *core_;
  if (core.started) throw std::logic_error("the server is started already");
  const detail::tcp::endpoint endpoint =
      detail::listening_endpoint(core.io, core.config.bind_address, core.config.port);
  boost::system::error_code error;
  const std::string where = core.config.bind_address + ":" + std::to_string(core.config.port);
  core.acceptor.open(endpoint.protocol(), error);
  // SO_REUSEADDR alone: a port another server listens on stays refused.
  if (!error) core.acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) core.acceptor.bind(endpoint, error);
  if (!error) core.acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    const std::string reason = error.message();
    core.acceptor.close(error);
    throw ServerError("cannot listen on " + where + ": " + reason);
  }
  // Read back after binding, so port 0 reports the port the system chose.
  core.port = core.acceptor.local_endpoint().port();
  try {
    // Bad policy settings come as invalid_argument and are reported as ServerError, with the
    // acceptor closed.
    core.policy.emplace(core.config.bind_address, core.port, core.config.allowed_hosts, core.config.token);
  } catch (const std::invalid_argument& problem) {
    core.acceptor.close(error);
    throw ServerError(problem.what());
  }
  core.started = true;
  // The work guard keeps run() from returning while no connection is open.
  core.work.emplace(core.io.get_executor());
  // The acceptor and accept_retry are touched only on the acceptor's strand; stop closes them
  // there too.
  asio::post(core.acceptor.get_executor(), [&core] { core.accept(); });
  const unsigned count = std::max(1u, core.config.io_threads);
  core.running_threads = count;
  // Each thread holds core by reference; stop joins them all before core_ can go away.
  for (unsigned i = 0; i < count; ++i) core.threads.emplace_back([&core] { core.run_thread(); });
}

std::uint16_t Server::port() const {
  return core_->port;
}

std::string Server::url() const {
  std::string url = "http://" + detail::host_form(detail::without_brackets(core_->config.bind_address)) +
                    ":" + std::to_string(core_->port) + "/";
  if (!core_->config.token.empty()) url += "?token=" + core_->config.token;
  return url;
}

void Server::stop() {
  namespace asio = detail::asio;
  detail::ServerCore& core = *core_;
  // Stopping twice, or stopping a server never started, does nothing.
  if (!core.started || core.stopped) return;
  // Joining from an I/O thread would wait on that thread itself, so it is refused.
  if (core.io.get_executor().running_in_this_thread())
    throw std::logic_error("the server cannot be stopped from one of its own threads");
  core.stopped = true;
  asio::post(core.acceptor.get_executor(), [&core] {
    boost::system::error_code ignored;
    core.acceptor.close(ignored);
    core.accept_retry.cancel();
  });
  core.registry.close_all();
  // Without the work guard, run() returns once no handlers remain.
  core.work.reset();
  {
    // Closed connections end their work at once; whatever is still stuck
    // after the grace period is abandoned with the event loop.
    std::unique_lock lock(core.threads_mutex);
    // Waits up to kStopGrace. If any thread is still running, io.stop() makes run() return with
    // handlers left undone.
    if (!core.threads_done.wait_for(lock, detail::kStopGrace, [&core] { return core.running_threads == 0; }))
      core.io.stop();
  }
  for (std::thread& thread : core.threads) thread.join();
  core.threads.clear();
  {
    // The gate is shut only after every thread is joined.
    std::lock_guard lock(core.gate->mutex);
    core.gate->open = false;
  }
  // Releases any sessions still held, such as those abandoned when the loop was stopped.
  core.registry.clear();
}

}  // namespace panel_host::net
