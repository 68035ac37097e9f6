// The live feed on loopback: datagrams sent from the test, good and bad.
#include "feeds/udp_feed.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "common/host_error.h"

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;

const std::string kProtocol = R"(<PropertyList><generic><output>
 <var_separator>,</var_separator>
 <line_separator>newline</line_separator>
 <chunk><name>t</name><type>double</type><format>%.3f</format><variable>time</variable></chunk>
 <chunk><name>alt</name><type>float</type><format>%.1f</format><variable>74</variable></chunk>
 <chunk><name>g</name><type>float</type><format>%.3f</format><variable>351</variable>
  <variable-factor>624</variable-factor></chunk>
</output></generic></PropertyList>
)";

class Sender {
 public:
  explicit Sender(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Sender() { ::close(socket_); }
  void send(const std::string& datagram) const {
    ASSERT_EQ(::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to_),
                       sizeof to_),
              static_cast<ssize_t>(datagram.size()));
  }

 private:
  int socket_;
  sockaddr_in to_{};
};

// Polls until `count` datagrams were taken (loopback delivers at once; the
// bound keeps a lost datagram from hanging the test).
std::optional<DecodedRecord> poll_until(UdpFeed& feed, std::uint64_t count) {
  std::optional<DecodedRecord> newest;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (auto record = feed.poll()) newest = std::move(record);
    const FeedStats stats = feed.stats();
    if (stats.records + stats.skipped >= count) break;
    std::this_thread::sleep_for(5ms);
  }
  return newest;
}

TEST(UdpFeed, NewestGoodRecordWinsAndBadOnesAreCounted) {
  UdpFeed feed(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:127.0.0.1:0"));
  ASSERT_NE(feed.port(), 0);
  EXPECT_EQ(feed.name(), "udp:127.0.0.1:" + std::to_string(feed.port()));
  EXPECT_EQ(feed.poll(), std::nullopt);
  EXPECT_EQ(feed.stats().last_record_age, std::nullopt);

  const Sender sender(feed.port());
  sender.send("10.000,3000.0,1.000\n");
  sender.send("10.050,3001.5,1.250\n");
  sender.send("10.100,3003.0\n");
  sender.send("10.150,3004.5,1.500");  // FlightGear always ends with the separator; a bare record is fine too
  const std::optional<DecodedRecord> newest = poll_until(feed, 4);

  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->time, 10.15);
  ASSERT_EQ(newest->values.size(), 2u);
  EXPECT_EQ(newest->values[0].id, 74u);
  EXPECT_EQ(newest->values[0].value, 3004.5);
  EXPECT_EQ(newest->values[1].id, 351u);
  EXPECT_EQ(newest->values[1].value, 1.5 * 624);

  const FeedStats stats = feed.stats();
  EXPECT_EQ(stats.records, 3u);
  EXPECT_EQ(stats.skipped, 1u);
  EXPECT_EQ(stats.last_skip_reason, "2 fields where the protocol has 3");
  ASSERT_TRUE(stats.last_record_age.has_value());
  EXPECT_LT(*stats.last_record_age, 5.0);

  // Nothing new: no record, and the counts stay.
  EXPECT_EQ(feed.poll(), std::nullopt);
  EXPECT_EQ(feed.stats().records, 3u);
}

TEST(UdpFeed, MeasuresRateAndAge) {
  const auto start = UdpFeed::Clock::now();
  UdpFeed feed(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:0"));
  const Sender sender(feed.port());
  for (int i = 0; i < 10; ++i) sender.send("1.0,3000.0,1.0\n");
  for (int attempt = 0; attempt < 200 && feed.stats().records < 10; ++attempt) {
    feed.poll(start + 100ms);
    std::this_thread::sleep_for(5ms);
  }
  const FeedStats stats = feed.stats(start + 2100ms);
  EXPECT_EQ(stats.records, 10u);
  ASSERT_TRUE(stats.last_record_age.has_value());
  EXPECT_NEAR(*stats.last_record_age, 2.0, 1e-9);
  // Ten records in a window of about two seconds.
  EXPECT_NEAR(stats.records_per_second, 5.0, 0.5);
}

TEST(UdpFeed, BinaryDatagramsAreRecordsToo) {
  const std::string xml = R"(<PropertyList><generic><output>
   <binary_mode>true</binary_mode><binary_footer>magic,0x4647</binary_footer>
   <chunk><type>int</type><variable>74</variable></chunk>
  </output></generic></PropertyList>)";
  UdpFeed feed(parse_generic_protocol(xml, "feed.xml"), parse_feed_address("udp:127.0.0.1:0"));
  const Sender sender(feed.port());
  sender.send(std::string("\0\0\x0b\xb8\0\0\x46\x47", 8));  // 3000, footer
  sender.send(std::string("\0\0\x0b\xb9", 4));              // no footer
  const std::optional<DecodedRecord> newest = poll_until(feed, 2);
  ASSERT_TRUE(newest.has_value());
  ASSERT_EQ(newest->values.size(), 1u);
  EXPECT_EQ(newest->values[0].value, 3000);
  EXPECT_EQ(feed.stats().skipped, 1u);
  EXPECT_EQ(feed.stats().last_skip_reason, "4 bytes where the protocol's records have 8");
}

TEST(UdpFeed, PortInUseIsAClearError) {
  const UdpFeed first(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:0"));
  const std::string address = "udp:127.0.0.1:" + std::to_string(first.port());
  try {
    UdpFeed second(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address(address));
    FAIL() << "bound twice";
  } catch (const HostError& error) {
    EXPECT_EQ(error.what(), address + ": the port is already in use (another program listens on it)");
  }
}

struct AddressCase {
  const char* text;
  const char* address;  // nullptr: refused
  std::uint16_t port;
};
void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << c.text;
}

class FeedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FeedAddressTest, ParsesOrRefuses) {
  const AddressCase& c = GetParam();
  if (!c.address) {
    EXPECT_THROW(parse_feed_address(c.text), HostError);
    return;
  }
  const FeedAddress address = parse_feed_address(c.text);
  EXPECT_EQ(address.address, c.address);
  EXPECT_EQ(address.port, c.port);
}

const AddressCase kAddresses[] = {
    {"udp:5500", "127.0.0.1", 5500},
    {"udp:0.0.0.0:5500", "0.0.0.0", 5500},
    {"udp:localhost:65535", "127.0.0.1", 65535},
    {"udp:[::1]:5500", "::1", 5500},
    {"5500", nullptr, 0},
    {"tcp:5500", nullptr, 0},
    {"udp:", nullptr, 0},
    {"udp:65536", nullptr, 0},
    {"udp:55x", nullptr, 0},
    {"udp::5500", nullptr, 0},
    {"udp:127.0.0.1:", nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FeedAddressTest, ::testing::ValuesIn(kAddresses));

TEST(UdpFeed, AddressThatIsNotAnIpIsRefused) {
  EXPECT_THROW(UdpFeed(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:example:5500")),
               HostError);
}

}  // namespace
}  // namespace panel_host::feeds
