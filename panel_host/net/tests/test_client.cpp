/*
 * Implements the blocking test client over a plain POSIX socket to 127.0.0.1. send pushes bytes
 * with poll-bounded waits, receive appends whatever arrives to pending_, and read_reply feeds
 * pending_ to a Beast response parser until one message is complete. Bytes the parser did not use
 * stay in pending_, so pipelined replies are taken one call at a time, and read_until and
 * closed_within draw on the same buffer. ended_ is set once recv reports end of stream or an
 * error, and from then on receive returns false. The Reply helpers read the body as JSON without
 * throwing.
 */
#include "test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <stdexcept>

namespace net_test {

namespace http = boost::beast::http;

std::string Reply::header(const std::string& lower_case_name) const {
  const auto found = headers.find(lower_case_name);
  return found == headers.end() ? std::string() : found->second;
}

// Parsing with exceptions turned off makes malformed or empty bodies come back as a discarded
// value instead of throwing, so a test can check a non-JSON reply.
nlohmann::json Reply::json() const {
  return nlohmann::json::parse(body, nullptr, false);
}

// Returns "" unless the body is a JSON object whose "error" member is a string; a number or null
// under "error" also gives "".
std::string Reply::error() const {
  const nlohmann::json parsed = json();
  if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_string())
    return parsed["error"].get<std::string>();
  return {};
}

// Content-Length is added only for a non-empty body, so a test that declares a length but sends no
// body passes it in `headers`. The Host check is a case-sensitive "Host:" prefix; a lower-case
// "host:" line would get a second Host added.
std::string request_text(std::string_view method, std::string_view target, std::uint16_t port,
                         const std::vector<std::string>& headers, std::string_view body) {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  bool has_host = false;
  for (const std::string& header : headers) {
    has_host = has_host || header.starts_with("Host:");
    text += header + "\r\n";
  }
  if (!has_host) text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

// SO_RCVBUF is set before connect so that the size applies to the connection. On a failed connect
// the socket is closed before runtime_error is thrown, which is how a test sees that nothing
// listens any more.
Connection::Connection(std::uint16_t port, int receive_buffer) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::runtime_error("socket");
  if (receive_buffer > 0)
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_);
    throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port));
  }
}

Connection::~Connection() {
  close();
}

void Connection::close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

// Each wait for room is bounded at 5000 ms. A timeout, an error or a zero-byte send returns false.
// MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
bool Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd ready{.fd = socket_, .events = POLLOUT, .revents = 0};
    if (::poll(&ready, 1, 5000) <= 0) return false;
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Deadlines are absolute, so repeated calls share one time budget. A timeout returns false without
// setting ended_. Only recv returning 0 or an error latches ended_.
bool Connection::receive(std::chrono::steady_clock::time_point deadline) {
  if (ended_ || socket_ < 0) return false;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd ready{.fd = socket_, .events = POLLIN, .revents = 0};
  if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[65536];
  const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  pending_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// eager parses the body as it arrives. skip(to_head) tells the parser that no body follows the
// headers, which a HEAD reply needs because its Content-Length describes a body that is never
// sent. The 1 GiB body limit lifts Beast's smaller default.
Reply Connection::read_reply(std::chrono::milliseconds timeout, bool to_head) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  http::response_parser<http::string_body> parser;
  parser.eager(true);
  parser.skip(to_head);
  parser.body_limit(std::uint64_t{1} << 30);
  boost::system::error_code error;
  for (;;) {
    if (!pending_.empty()) {
      // put consumes only a prefix, and it may consume nothing while the header is incomplete
      // (need_more). In that case the code falls through to receive more instead of looping on the
      // same bytes.
      const std::size_t used = parser.put(boost::asio::buffer(pending_), error);
      pending_.erase(0, used);
      if (error && error != http::error::need_more) return {};
      error = {};
      if (parser.is_done()) break;
      if (used > 0 && !pending_.empty()) continue;
    }
    if (!receive(deadline)) {
      // A timeout, or the end of the stream before any byte of a reply, gives status 0. An end
      // after part of a reply lets put_eof finish a body that runs until close.
      if (!ended_ || !parser.got_some()) return {};
      parser.put_eof(error);
      if (error) return {};
      break;
    }
  }
  Reply reply;
  const auto& message = parser.get();
  reply.status = static_cast<int>(message.result_int());
  for (const auto& field : message) {
    std::string name(field.name_string());
    // Names are lower-cased for lookup through Reply::header. A repeated field keeps only its last
    // value.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = std::string(field.value());
  }
  reply.body = message.body();
  return reply;
}

std::string Connection::read_until(std::string_view marker, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::size_t at = pending_.find(marker); at != std::string::npos) {
      std::string taken = pending_.substr(0, at + marker.size());
      pending_.erase(0, at + marker.size());
      return taken;
    }
    if (!receive(deadline)) return {};
  }
}

// Drains and discards incoming bytes until the end of the stream or the deadline. It is true only
// if the end was seen.
bool Connection::closed_within(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (receive(deadline)) pending_.clear();
  return ended_;
}

// send's result is ignored, so a refused send shows up as status 0 from read_reply. The connection
// closes on return.
Reply exchange(std::uint16_t port, std::string_view text, std::chrono::milliseconds timeout) {
  Connection connection(port);
  connection.send(text);
  return connection.read_reply(timeout);
}

}  // namespace net_test
