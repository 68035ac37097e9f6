// A blocking HTTP client for the server's tests: raw bytes out (so that a
// test can send what no well-behaved client would), answers parsed, every
// wait bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace net_test {

using namespace std::chrono_literals;

struct Reply {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;

  std::string header(const std::string& lower_case_name) const;
  // The body as JSON; a discarded value when it is not JSON.
  nlohmann::json json() const;
  // The "error" member of a JSON error body, or "" when there is none.
  std::string error() const;
};

// "METHOD TARGET HTTP/1.1", Host 127.0.0.1:PORT unless `headers` gives one,
// the headers, Content-Length when there is a body, the body.
std::string request_text(std::string_view method, std::string_view target, std::uint16_t port,
                         const std::vector<std::string>& headers = {}, std::string_view body = {});

class Connection {
 public:
  // Connects to 127.0.0.1:PORT; a nonzero `receive_buffer` shrinks the
  // socket's receive buffer (a client that stops reading stalls sooner).
  explicit Connection(std::uint16_t port, int receive_buffer = 0);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // False when the server no longer takes bytes.
  bool send(std::string_view bytes);
  // One answer; status 0 when none came within `timeout`.
  Reply read_reply(std::chrono::milliseconds timeout = 5s, bool to_head = false);
  // Bytes until `marker` has arrived (returned with it), or "" after `timeout`.
  std::string read_until(std::string_view marker, std::chrono::milliseconds timeout = 5s);
  // Whether the server closed the connection within `timeout` (what it
  // sent meanwhile is dropped).
  bool closed_within(std::chrono::milliseconds timeout);
  void close();

 private:
  // Appends what arrives within `timeout`; false at the end of the stream or
  // on timeout.
  bool receive(std::chrono::steady_clock::time_point deadline);

  int socket_ = -1;
  bool ended_ = false;
  std::string pending_;  // received and not taken yet
};

// One request on a connection of its own.
Reply exchange(std::uint16_t port, std::string_view text, std::chrono::milliseconds timeout = 5s);

}  // namespace net_test
