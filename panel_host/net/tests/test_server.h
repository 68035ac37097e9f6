// A server with trivial routes on 127.0.0.1, port 0, for one test:
//   GET  /hello   "hello" (watches)
//   GET  /query   the query pairs as JSON (watches)
//   POST /echo    {"bytes": N, "content_type": ...} of the body (drives)
//   POST /json    {"values": N} of a JSON body (drives)
//   GET  /later   kept unanswered; the test answers it (watches)
//   GET  /events  an event stream of publisher(), "hello" sent first (watches)
//   GET  /        and any other GET: "page" at /, else 404 (the fallback)
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "net/event_publisher.h"
#include "net/http_server.h"
#include "test_client.h"

namespace net_test {

namespace net = panel_host::net;

// Short deadlines, so that tests that wait for them stay short.
net::ServerConfig quick_config();

class TestServer {
 public:
  explicit TestServer(net::ServerConfig config = quick_config(), net::StreamLimits streams = {});
  ~TestServer();

  std::uint16_t port() const { return server_.port(); }
  net::Server& server() { return server_; }
  net::EventPublisher& publisher() { return publisher_; }
  // The first GET /later request not taken yet, waiting up to `timeout`;
  // throws when none came.
  net::Responder take_later(std::chrono::milliseconds timeout = 5s);
  // "GET TARGET" (or another method) with the right Host.
  std::string request(std::string_view method, std::string_view target,
                      const std::vector<std::string>& headers = {}, std::string_view body = {}) const;

 private:
  net::EventPublisher publisher_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<net::Responder> later_;
  net::Server server_;  // last: stopped before the rest goes
};

// Waits up to `timeout` for `condition`, checking every few milliseconds.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 5s);

}  // namespace net_test

#include <thread>

template <class Condition>
bool net_test::eventually(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}
