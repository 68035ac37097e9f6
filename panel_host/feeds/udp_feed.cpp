#include "udp_feed.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "common/host_error.h"

namespace panel_host::feeds {
namespace {

constexpr std::size_t kLargestDatagram = 65536;
constexpr std::chrono::seconds kRateWindow{1};

[[noreturn]] void bad_address(std::string_view text, std::string_view why) {
  throw HostError(fmt::format("feed '{}' {}; write udp:PORT or udp:ADDR:PORT", text, why));
}

}  // namespace

FeedAddress parse_feed_address(std::string_view text) {
  std::string_view rest = text;
  if (!rest.starts_with("udp:")) bad_address(text, "is not a UDP feed");
  rest.remove_prefix(4);
  FeedAddress address;
  const std::size_t colon = rest.rfind(':');
  std::string_view port = rest;
  if (colon != std::string_view::npos) {
    std::string_view host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty()) bad_address(text, "has an empty address");
    address.address = host == "localhost" ? "127.0.0.1" : std::string(host);
  }
  unsigned value = 0;
  const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() || value > 65535)
    bad_address(text, "has no port number from 0 to 65535");
  address.port = static_cast<std::uint16_t>(value);
  return address;
}

UdpFeed::UdpFeed(GenericProtocol protocol, const FeedAddress& address)
    : decoder_(std::move(protocol)), buffer_(kLargestDatagram) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (getaddrinfo(address.address.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw HostError(fmt::format("feed address '{}' is not an IP address", address.address));
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);

  const std::string wanted = fmt::format("udp:{}:{}", address.address, address.port);
  socket_ = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw HostError(fmt::format("{}: cannot open a socket: {}", wanted, std::strerror(errno)));
  if (::bind(socket_, found->ai_addr, found->ai_addrlen) != 0) {
    const int error = errno;
    ::close(socket_);
    socket_ = -1;
    if (error == EADDRINUSE)
      throw HostError(fmt::format("{}: the port is already in use (another program listens on it)", wanted));
    throw HostError(fmt::format("{}: cannot listen: {}", wanted, std::strerror(error)));
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  const bool v6 = address.address.find(':') != std::string::npos;
  name_ = v6 ? fmt::format("udp:[{}]:{}", address.address, port_)
             : fmt::format("udp:{}:{}", address.address, port_);
  window_start_ = Clock::now();
}

UdpFeed::~UdpFeed() {
  if (socket_ >= 0) ::close(socket_);
}

std::optional<DecodedRecord> UdpFeed::poll(Clock::time_point now) {
  bool got_record = false;
  for (;;) {
    const ssize_t size = ::recv(socket_, buffer_.data(), buffer_.size(), MSG_TRUNC);
    if (size < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: drained; anything else is retried at the next poll
    }
    if (static_cast<std::size_t>(size) > buffer_.size()) {
      ++skipped_;
      last_skip_reason_ = fmt::format("a datagram of {} bytes, longer than any record", size);
      continue;
    }
    take(std::string_view(buffer_.data(), static_cast<std::size_t>(size)), now, got_record);
  }
  if (now - window_start_ >= kRateWindow) {
    rate_ = static_cast<double>(window_records_) / std::chrono::duration<double>(now - window_start_).count();
    window_start_ = now;
    window_records_ = 0;
  }
  if (!got_record) return std::nullopt;
  return newest_;
}

void UdpFeed::take(std::string_view datagram, Clock::time_point now, bool& got_record) {
  const GenericProtocol& protocol = decoder_.protocol();
  // FlightGear sends these once, when it opens and closes the feed.
  if ((!protocol.preamble.empty() && datagram == protocol.preamble) ||
      (!protocol.postamble.empty() && datagram == protocol.postamble))
    return;
  if (!protocol.binary_mode) datagram = decoder_.without_line_separator(datagram);
  if (std::optional<std::string> reason = decoder_.decode(datagram, scratch_)) {
    ++skipped_;
    last_skip_reason_ = std::move(*reason);
    return;
  }
  std::swap(newest_, scratch_);
  got_record = true;
  ++records_;
  ++window_records_;
  last_record_ = now;
}

FeedStats UdpFeed::stats(Clock::time_point now) const {
  FeedStats stats;
  stats.records = records_;
  stats.skipped = skipped_;
  stats.last_skip_reason = last_skip_reason_;
  if (last_record_) stats.last_record_age = std::chrono::duration<double>(now - *last_record_).count();
  // A window that has run its course counts; a quiet feed drops to zero.
  const auto window = now - window_start_;
  stats.records_per_second = window >= kRateWindow ? static_cast<double>(window_records_) /
                                                         std::chrono::duration<double>(window).count()
                                                   : rate_;
  return stats;
}

}  // namespace panel_host::feeds
