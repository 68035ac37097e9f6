// A live FlightGear feed over UDP: generic-protocol records, one a datagram,
// read as they arrive on a thread of the feed's own into a large buffer, so
// that a flood of other datagrams does not crowd out FlightGear's. Only the
// newest record is kept. The feed locks onto the first sender whose
// datagram is a record; datagrams from anyone else are counted and named,
// never applied, until that sender has been silent for longer than
// `lost_after`.
#pragma once

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "feed.h"

namespace panel_host::feeds {

// udp:[ADDR:]PORT; ADDR is an IPv4 address, [an IPv6 one] or localhost, and
// 127.0.0.1 when left out. Anything else throws HostError.
struct FeedAddress {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};
FeedAddress parse_feed_address(std::string_view text);

struct UdpFeedSettings {
  // Silence after which the feed is lost and another sender may take over.
  FeedClock::duration lost_after = std::chrono::seconds(1);
};

class UdpFeed final : public Feed {
 public:
  using Clock = FeedClock;

  // Binds the address (port 0: any free port) and starts reading; a port in
  // use or an address that cannot be bound throws HostError.
  UdpFeed(GenericProtocol protocol, const FeedAddress& address, UdpFeedSettings settings = {});
  ~UdpFeed() override;
  UdpFeed(const UdpFeed&) = delete;
  UdpFeed& operator=(const UdpFeed&) = delete;

  std::uint16_t port() const { return port_; }
  // "udp:127.0.0.1:5500", as bound.
  const std::string& name() const override { return name_; }

  std::optional<DecodedRecord> poll() override;
  FeedStatus status(Clock::time_point now = Clock::now()) const override;
  // A bound key event fails: over UDP FlightGear only sends.
  bool press(std::uint32_t key_event, std::string_view gauge, Clock::time_point now = Clock::now()) override;
  std::vector<WriteOutcome> take_write_outcomes(Clock::time_point now = Clock::now()) override;
  const std::vector<std::int32_t>& lost_failures() const override {
    return decoder_.protocol().lost_failures;
  }

 private:
  // A datagram's sender: family, address and port.
  struct Sender {
    std::array<unsigned char, 19> bytes{};
    bool operator==(const Sender&) const = default;
  };
  static Sender sender_of(const sockaddr_storage& from);
  static std::string sender_name(const sockaddr_storage& from);

  void read_datagrams();
  void take(std::string_view datagram, const sockaddr_storage& from, Clock::time_point at);
  void count_other(const Sender& sender, const sockaddr_storage& from);

  RecordDecoder decoder_;
  UdpFeedSettings settings_;
  int socket_ = -1;
  int wake_ = -1;  // an eventfd that stops the reader
  std::uint16_t port_ = 0;
  std::string name_;

  mutable std::mutex mutex_;  // guards all below
  DecodedRecord newest_;
  DecodedRecord scratch_;
  std::uint64_t newest_number_ = 0;
  std::uint64_t taken_number_ = 0;
  FeedTiming timing_;
  std::uint64_t skipped_ = 0;
  std::string last_skip_;
  std::uint64_t dropped_ = 0;
  std::optional<Sender> sender_;
  std::string sender_name_;
  std::vector<Sender> other_keys_;
  std::vector<OtherSender> others_;
  std::string problem_;
  PropertyWrites writes_{std::chrono::seconds(0)};

  std::thread reader_;
};

}  // namespace panel_host::feeds
