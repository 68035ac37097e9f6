// A live FlightGear feed: generic-protocol records arriving as UDP
// datagrams, one record each, read without blocking once a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_decoder.h"

namespace panel_host::feeds {

// udp:[ADDR:]PORT; ADDR is an IPv4 address, [an IPv6 one] or localhost, and
// 127.0.0.1 when left out. Anything else throws HostError.
struct FeedAddress {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};
FeedAddress parse_feed_address(std::string_view text);

struct FeedStats {
  std::uint64_t records = 0;  // decoded
  double records_per_second = 0;
  std::optional<double> last_record_age;  // seconds; none before the first record
  std::uint64_t skipped = 0;
  std::string last_skip_reason;
};

class UdpFeed {
 public:
  using Clock = std::chrono::steady_clock;

  // Binds the address (port 0: any free port); a port in use or an address
  // that cannot be bound throws HostError.
  UdpFeed(GenericProtocol protocol, const FeedAddress& address);
  ~UdpFeed();
  UdpFeed(const UdpFeed&) = delete;
  UdpFeed& operator=(const UdpFeed&) = delete;

  std::uint16_t port() const { return port_; }
  // "udp:127.0.0.1:5500", as bound.
  const std::string& name() const { return name_; }
  // For a server that waits on several descriptors.
  int descriptor() const { return socket_; }

  // Reads every waiting datagram, decodes and counts each, and returns the
  // newest record that decoded, if any arrived since the last poll.
  std::optional<DecodedRecord> poll(Clock::time_point now = Clock::now());
  FeedStats stats(Clock::time_point now = Clock::now()) const;

 private:
  void take(std::string_view datagram, Clock::time_point now, bool& got_record);

  RecordDecoder decoder_;
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::string name_;
  std::vector<char> buffer_;
  DecodedRecord newest_;
  DecodedRecord scratch_;

  std::uint64_t records_ = 0;
  std::uint64_t skipped_ = 0;
  std::string last_skip_reason_;
  std::optional<Clock::time_point> last_record_;
  Clock::time_point window_start_;
  std::uint64_t window_records_ = 0;
  double rate_ = 0;
};

}  // namespace panel_host::feeds
