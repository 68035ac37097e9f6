/*
 * Receives generic-protocol records as UDP datagrams on a thread of the feed's own and keeps only
 * the newest decoded one for poll to hand out. The constructor binds the socket, enlarges its
 * receive buffer and then starts read_datagrams, which waits on the socket and an eventfd and
 * drains up to 32 datagrams per recvmmsg call into one reused Batch. Each datagram goes through
 * take with mutex_ held, which filters by locked sender, preamble, postamble and decoding, then
 * swaps the record in and bumps newest_number_. poll and status read that state under the same
 * mutex, and the destructor signals the eventfd and joins the reader before closing both
 * descriptors.
 */
#include "udp_feed.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "common/host_error.h"

namespace panel_host::feeds {
namespace {

// Datagrams read with one call, each into a slot that holds the largest.
constexpr std::size_t kBatch = 32;
// 65536 bytes covers any UDP payload, so the 32 slots make a 2 MiB buffer that the reader
// allocates once.
constexpr std::size_t kLargestDatagram = 65536;
// Asked of the system; it grants up to net.core.rmem_max.
constexpr int kSystemBuffer = 8 << 20;
// Senders named one by one; any more are counted together.
constexpr std::size_t kNamedSenders = 8;

// Never returns, so parse_feed_address needs no else after a failed check.
[[noreturn]] void bad_address(std::string_view text, std::string_view why) {
  throw HostError(fmt::format("feed '{}' {}; write udp:PORT or udp:ADDR:PORT", text, why));
}

// The buffers of one recvmmsg call.
struct Batch {
  // Slot i starts at byte i * 65536, so slot 2 starts at 131072; the headers point into this
  // object's own arrays, so they hold only while the Batch stays where it was built, which is why
  // the reader keeps it on the heap behind a unique_ptr.
  Batch() : bytes(kBatch * kLargestDatagram) {
    for (std::size_t i = 0; i < kBatch; ++i) {
      vectors[i] = {bytes.data() + i * kLargestDatagram, kLargestDatagram};
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
  }
  // recvmmsg writes the lengths back; they are set again before each call.
  void prepare() {
    // The name and control lengths are in-out: the kernel shrinks them to what it wrote, so
    // without this reset a later datagram's sender or drop count could be cut short; msg_flags is
    // cleared because MSG_TRUNC is read from it afterwards.
    for (std::size_t i = 0; i < kBatch; ++i) {
      msghdr& header = messages[i].msg_hdr;
      header.msg_name = &senders[i];
      header.msg_namelen = sizeof senders[i];
      header.msg_control = controls[i].data;
      header.msg_controllen = sizeof controls[i].data;
      header.msg_flags = 0;
    }
  }
  // The system's count of datagrams it dropped on this socket, if it said.
  std::optional<std::uint32_t> dropped(std::size_t i) {
    // Walks slot i's control messages for the SO_RXQ_OVFL count, which is the socket's running
    // total of drops; the reader stores it as given rather than adding it up.
    msghdr& header = messages[i].msg_hdr;
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control; control = CMSG_NXTHDR(&header, control))
      if (control->cmsg_level == SOL_SOCKET && control->cmsg_type == SO_RXQ_OVFL) {
        std::uint32_t count = 0;
        // memcpy because CMSG_DATA need not be aligned for a uint32_t.
        std::memcpy(&count, CMSG_DATA(control), sizeof count);
        return count;
      }
    return std::nullopt;
  }

  std::vector<char> bytes;
  std::array<iovec, kBatch> vectors{};
  std::array<mmsghdr, kBatch> messages{};
  std::array<sockaddr_storage, kBatch> senders{};
  struct Control {
    // Aligned like a cmsghdr so CMSG_FIRSTHDR can read a header from it, and sized by CMSG_SPACE
    // for exactly one 32-bit payload.
    alignas(cmsghdr) char data[CMSG_SPACE(sizeof(std::uint32_t))];
  };
  std::array<Control, kBatch> controls{};
};

}  // namespace

// The last colon splits host from port, so "udp:[::1]:5500" gives host "::1" and port 5500, while
// "udp:5500" has no colon, takes all of it as the port and keeps the default 127.0.0.1.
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
    // Brackets are stripped only when both are present.
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty()) bad_address(text, "has an empty address");
    // localhost becomes a literal because the constructor resolves with AI_NUMERICHOST, which
    // rejects names.
    address.address = host == "localhost" ? "127.0.0.1" : std::string(host);
  }
  unsigned value = 0;
  const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
  // The port must be all digits and at most 65535: "5500x" fails the end check and "70000" the
  // range; 0 passes and means any free port.
  if (port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() || value > 65535)
    bad_address(text, "has no port number from 0 to 65535");
  address.port = static_cast<std::uint16_t>(value);
  return address;
}

UdpFeed::UdpFeed(GenericProtocol protocol, const FeedAddress& address, UdpFeedSettings settings)
    : decoder_(std::move(protocol)), settings_(settings) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // Numeric host and service only, so no name lookup is made; a non-literal address fails here and
  // throws.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (getaddrinfo(address.address.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw HostError(fmt::format("feed address '{}' is not an IP address", address.address));
  // Frees the list on every exit, the throws below included; only the first entry is used.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);

  // Names the address as asked, before bind turns port 0 into a real port.
  const std::string wanted = fmt::format("udp:{}:{}", address.address, address.port);
  socket_ = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw HostError(fmt::format("{}: cannot open a socket: {}", wanted, std::strerror(errno)));
  // A large system buffer rides out a burst; FORCE passes rmem_max where allowed.
  if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &kSystemBuffer, sizeof kSystemBuffer) != 0)
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &kSystemBuffer, sizeof kSystemBuffer);
  const int on = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  if (::bind(socket_, found->ai_addr, found->ai_addrlen) != 0) {
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(socket_);
    if (error == EADDRINUSE)
      throw HostError(fmt::format("{}: the port is already in use (another program listens on it)", wanted));
    throw HostError(fmt::format("{}: cannot listen: {}", wanted, std::strerror(error)));
  }
  // Reads back the bound port so that port 0 reports the port the kernel chose, both in port_ and
  // in name_.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  // A colon marks an IPv6 literal, which name_ brackets.
  const bool v6 = address.address.find(':') != std::string::npos;
  name_ = v6 ? fmt::format("udp:[{}]:{}", address.address, port_)
             : fmt::format("udp:{}:{}", address.address, port_);

  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    const int error = errno;
    ::close(socket_);
    throw HostError(fmt::format("{}: cannot start the reader: {}", name_, std::strerror(error)));
  }
  // The thread starts last, so every member it reads is already set and none of the throws above
  // leaves a thread to join.
  reader_ = std::thread([this] { read_datagrams(); });
}

// Writing to the eventfd makes it readable, poll returns and the reader exits; joining before
// closing keeps the reader from polling closed descriptors.
UdpFeed::~UdpFeed() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  reader_.join();
  ::close(wake_);
  ::close(socket_);
}

void UdpFeed::read_datagrams() {
  const auto batch = std::make_unique<Batch>();
  for (;;) {
    pollfd waiting[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // EINTR is retried; any other poll error is kept in problem_ for status and ends the reader,
    // which the destructor still joins.
    if (::poll(waiting, 2, -1) < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      const std::lock_guard lock(mutex_);
      problem_ = fmt::format("the feed stopped reading: {}", std::strerror(error));
      return;
    }
    // The stop signal is checked before reading, so it wins even with datagrams waiting.
    if (waiting[1].revents != 0) return;
    batch->prepare();
    const int count = ::recvmmsg(socket_, batch->messages.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (count <= 0) continue;  // EAGAIN or EINTR; an error on one datagram is not worth stopping for
    // One timestamp for the whole batch: up to 32 datagrams share it.
    const Clock::time_point at = Clock::now();
    // Held across the batch so poll and status see either none or all of its effect.
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      if (const std::optional<std::uint32_t> dropped = batch->dropped(i)) dropped_ = *dropped;
      const mmsghdr& message = batch->messages[i];
      // A datagram that did not fit its slot is counted as skipped, not decoded.
      if ((message.msg_hdr.msg_flags & MSG_TRUNC) != 0) {
        ++skipped_;
        last_skip_ = "a datagram longer than any record";
        continue;
      }
      take(std::string_view(batch->bytes.data() + i * kLargestDatagram, message.msg_len), batch->senders[i],
           at);
    }
  }
}

// Key layout: byte 0 the family, bytes 1–2 the port in network order, then 16 address bytes for
// IPv6 filling all 19, or 4 for any other family, leaving the rest zero so equal senders compare
// equal byte for byte.
UdpFeed::Sender UdpFeed::sender_of(const sockaddr_storage& from) {
  Sender sender;
  sender.bytes[0] = static_cast<unsigned char>(from.ss_family);
  if (from.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(from);
    std::memcpy(&sender.bytes[1], &v6.sin6_port, 2);
    std::memcpy(&sender.bytes[3], &v6.sin6_addr, 16);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(from);
    std::memcpy(&sender.bytes[1], &v4.sin_port, 2);
    std::memcpy(&sender.bytes[3], &v4.sin_addr, 4);
  }
  return sender;
}

std::string UdpFeed::sender_name(const sockaddr_storage& from) {
  // "?" stays if inet_ntop fails.
  char text[INET6_ADDRSTRLEN] = "?";
  if (from.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(from);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    return fmt::format("[{}]:{}", text, ntohs(v6.sin6_port));
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(from);
  ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  return fmt::format("{}:{}", text, ntohs(v4.sin_port));
}

// The first 8 distinct senders get named entries; the ninth pushes one "others" entry at index 8
// and counts 1, the tenth finds it already there and counts 2, while named senders still match
// their own key first.
void UdpFeed::count_other(const Sender& sender, const sockaddr_storage& from) {
  for (std::size_t i = 0; i < other_keys_.size(); ++i)
    if (other_keys_[i] == sender) {
      ++others_[i].datagrams;
      return;
    }
  if (others_.size() < kNamedSenders) {
    other_keys_.push_back(sender);
    others_.push_back({sender_name(from), 1});
    return;
  }
  if (others_.size() == kNamedSenders) others_.push_back({"others", 0});
  ++others_.back().datagrams;
}

// Runs on the reader with mutex_ held.
void UdpFeed::take(std::string_view datagram, const sockaddr_storage& from, Clock::time_point at) {
  const Sender sender = sender_of(from);
  // Locked only while the current sender's newest arrival is within lost_after: with 1 s and a
  // last record 1.2 s ago, another sender's valid record takes over.
  const bool locked = sender_ && timing_.newest() && at - *timing_.newest() <= settings_.lost_after;
  if (locked && sender != *sender_) return count_other(sender, from);

  const GenericProtocol& protocol = decoder_.protocol();
  // FlightGear sends these once, when it opens and closes the feed.
  if ((!protocol.preamble.empty() && datagram == protocol.preamble) ||
      (!protocol.postamble.empty() && datagram == protocol.postamble))
    return;
  // Text mode strips the line separator before decoding.
  if (!protocol.binary_mode) datagram = decoder_.without_line_separator(datagram);
  // Decoding writes into scratch_; a returned string is the reason and leaves newest_ as it was.
  if (std::optional<std::string> reason = decoder_.decode(datagram, scratch_)) {
    ++skipped_;
    last_skip_ = std::move(*reason);
    return;
  }
  // A sender becomes the locked one only with a datagram that decodes, so stray data cannot
  // capture the feed.
  if (!sender_ || sender != *sender_) {
    sender_ = sender;
    sender_name_ = sender_name(from);
  }
  // Swapping keeps both buffers for reuse, and newest_number_ lets poll tell a new record from one
  // it already returned.
  std::swap(newest_, scratch_);
  ++newest_number_;
  timing_.arrived(at, newest_.time);
}

// Returns a copy of newest_ once per new record; records replaced between two calls are never
// seen.
std::optional<DecodedRecord> UdpFeed::poll() {
  const std::lock_guard lock(mutex_);
  if (taken_number_ == newest_number_) return std::nullopt;
  taken_number_ = newest_number_;
  return newest_;
}

FeedStatus UdpFeed::status(Clock::time_point now) const {
  const std::lock_guard lock(mutex_);
  FeedStatus status;
  status.source = name_;
  status.state = timing_.state(now, settings_.lost_after);
  status.records = timing_.records();
  status.records_per_second = timing_.records_per_second(now);
  status.age = timing_.age(now);
  status.sim_lag = timing_.sim_lag(now);
  status.paused = timing_.sim_time_still(now, settings_.lost_after);
  status.skipped = skipped_;
  status.last_skip = last_skip_;
  status.dropped = dropped_;
  status.sender = sender_name_;
  status.other_senders = others_;
  status.problem = problem_;
  return status;
}

// Returns false only when no binding matches; a matched one is started and failed at once with the
// reason, so its outcome still reaches take_write_outcomes.
bool UdpFeed::press(std::uint32_t key_event, std::string_view gauge, Clock::time_point) {
  const KeyBinding* binding = find_key_binding(decoder_.protocol().key_bindings, key_event, gauge);
  if (!binding) return false;
  const std::lock_guard lock(mutex_);
  writes_.fail(writes_.start(*binding),
               "FlightGear's generic protocol only sends: knobs write through its web server "
               "(--flightgear http://HOST:PORT with FlightGear's --httpd=PORT)");
  return true;
}

std::vector<WriteOutcome> UdpFeed::take_write_outcomes(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  return writes_.take(now);
}

}  // namespace panel_host::feeds
