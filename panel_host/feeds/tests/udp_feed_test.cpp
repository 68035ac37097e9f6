// The live UDP feed on loopback: datagrams sent from the test, good and bad,
// from one sender or two, and a flood.
#include "feeds/udp_feed.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "common/host_error.h"

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;

// The mapping every feed in this file reads. It has three comma-separated chunks, newline-ended:
// the time, variable 74, and variable 351. The last is multiplied by its variable-factor, so a
// datagram's 1.250 reaches the gauge as 1.25 × 624. A datagram with fewer than three fields is
// skipped. The single key binding lets the bound-key test press an event that is bound.
const std::string kProtocol = R"(<PropertyList><generic><output>
 <var_separator>,</var_separator>
 <line_separator>newline</line_separator>
 <chunk><name>t</name><type>double</type><format>%.3f</format><variable>time</variable></chunk>
 <chunk><name>alt</name><type>float</type><format>%.1f</format><variable>74</variable></chunk>
 <chunk><name>g</name><type>float</type><format>%.3f</format><variable>351</variable>
  <variable-factor>624</variable-factor></chunk>
</output></generic>
<key-bindings><key><name>baro-up</name><event>65883</event><binding>
 <command>property-adjust</command><property>/instrumentation/altimeter/setting-inhg</property><step>0.01</step>
</binding></key></key-bindings>
</PropertyList>
)";

// A UDP socket bound to its own ephemeral loopback port. Its source address is therefore known and
// can be compared with the sender the feed reports. Two Senders have two different ports, so the
// feed sees them as two senders.
class Sender {
 public:
  explicit Sender(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays zero from the value-initialisation, so bind lets the system choose one, and
    // getsockname reads that choice back.
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    // Written in the same "address:port" form that FeedStatus::sender and OtherSender::address
    // use, so the strings compare equal.
    name_ = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    to_.sin_family = AF_INET;
    // Every datagram goes to the feed's own port on loopback.
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Sender() { ::close(socket_); }
  void send(const std::string& datagram) const {
    // Inside a void function a failed ASSERT only returns from send, but the test is still marked
    // failed. A short send counts as a failure too.
    ASSERT_EQ(::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to_),
                       sizeof to_),
              static_cast<ssize_t>(datagram.size()));
  }
  const std::string& name() const { return name_; }

 private:
  int socket_;
  sockaddr_in to_{};
  std::string name_;
};

// Binding port 0 gives each test a free port. Tests read the real one back with port().
UdpFeed open_feed(UdpFeedSettings settings = {}) {
  return UdpFeed(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:127.0.0.1:0"),
                 settings);
}

// Waits (a bounded while: loopback delivers at once) until `done` holds.
bool wait_for(const std::function<bool()>& done) {
  // At most a thousand tries 5 ms apart, about five seconds. The condition is checked once more
  // after the last sleep.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Every datagram the feed has accounted for is counted: good records, skips, drops and those from
// senders it did not lock onto. Each count only grows, so waiting for at least `datagrams` is
// enough.
bool counted(const UdpFeed& feed, std::uint64_t datagrams) {
  return wait_for([&] {
    const FeedStatus status = feed.status();
    std::uint64_t others = 0;
    for (const OtherSender& other : status.other_senders) others += other.datagrams;
    return status.records + status.skipped + status.dropped + others >= datagrams;
  });
}

// The first value is variable 74, the first chunk after the time. The time goes to
// DecodedRecord::time, not to values.
double altitude(const DecodedRecord& record) {
  return record.values.at(0).value;
}

TEST(UdpFeed, NewestGoodRecordWinsAndBadOnesAreCounted) {
  UdpFeed feed = open_feed();
  ASSERT_NE(feed.port(), 0);
  EXPECT_EQ(feed.name(), "udp:127.0.0.1:" + std::to_string(feed.port()));
  // Before any datagram, poll yields nothing, no age is known, and the feed is still connecting.
  EXPECT_EQ(feed.poll(), std::nullopt);
  EXPECT_EQ(feed.status().age, std::nullopt);
  EXPECT_EQ(feed.status().state, FeedState::connecting);

  const Sender sender(feed.port());
  sender.send("10.000,3000.0,1.000\n");
  sender.send("10.050,3001.5,1.250\n");
  sender.send("10.100,3003.0\n");
  sender.send("10.150,3004.5,1.500");  // FlightGear always ends with the separator; a bare record is fine too
  ASSERT_TRUE(counted(feed, 4));
  // poll gives only the newest record, here the fourth datagram. The two earlier good ones are
  // counted but never returned.
  const std::optional<DecodedRecord> newest = feed.poll();

  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->time, 10.15);
  ASSERT_EQ(newest->values.size(), 2u);
  EXPECT_EQ(newest->values[0].id, 74u);
  EXPECT_EQ(newest->values[0].value, 3004.5);
  EXPECT_EQ(newest->values[1].id, 351u);
  // The third field, 1.500, times the factor: 936.
  EXPECT_EQ(newest->values[1].value, 1.5 * 624);

  const FeedStatus status = feed.status();
  EXPECT_EQ(status.source, feed.name());
  EXPECT_EQ(status.state, FeedState::live);
  // Three good records and one two-field datagram, so skipped is 1 and last_skip names that
  // datagram.
  EXPECT_EQ(status.records, 3u);
  EXPECT_EQ(status.skipped, 1u);
  EXPECT_EQ(status.last_skip, "2 fields where the protocol has 3");
  EXPECT_EQ(status.sender, sender.name());
  EXPECT_TRUE(status.other_senders.empty());
  ASSERT_TRUE(status.age.has_value());
  EXPECT_LT(*status.age, 5.0);

  // Nothing new: no record, and the counts stay.
  EXPECT_EQ(feed.poll(), std::nullopt);
  EXPECT_EQ(feed.status().records, 3u);
}

// The ten records all arrive within one second, so the rate counts all ten.
TEST(UdpFeed, AgeAndRateCountFromWhenRecordsArrived) {
  UdpFeed feed = open_feed();
  const Sender sender(feed.port());
  for (int i = 0; i < 10; ++i) sender.send("1.0,3000.0,1.0\n");
  ASSERT_TRUE(counted(feed, 10));
  // Taken a while after it arrived, the record is that much older.
  std::this_thread::sleep_for(60ms);
  ASSERT_TRUE(feed.poll().has_value());
  const auto now = FeedClock::now();
  // status takes the moment to measure from, so the test can ask about a time two seconds later
  // without waiting.
  const FeedStatus status = feed.status(now);
  EXPECT_EQ(status.records, 10u);
  ASSERT_TRUE(status.age.has_value());
  // Age counts from the datagram's arrival, not from the poll, so the 60 ms sleep shows in it.
  EXPECT_GE(*status.age, 0.06);
  EXPECT_EQ(status.records_per_second, 10.0);
  EXPECT_EQ(status.state, FeedState::live);

  // Two seconds on, the age grows by exactly two seconds. No record falls in the last second, so
  // the rate is 0, and the default lost time has passed.
  const FeedStatus later = feed.status(now + 2s);
  EXPECT_NEAR(*later.age, *status.age + 2.0, 1e-9);
  EXPECT_EQ(later.records_per_second, 0.0);
  EXPECT_EQ(later.state, FeedState::lost);
}

// A paused FlightGear keeps sending, with the simulation time standing still.
TEST(UdpFeed, RecordsWhoseTimeStandsStillArePaused) {
  // Datagrams come every 50 ms, well inside the 200 ms lost time, so the feed stays live. Their
  // time stays at 5.050, which makes it report paused.
  UdpFeed feed = open_feed({.lost_after = 200ms});
  const Sender sender(feed.port());
  sender.send("5.000,3000.0,1.000\n");
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(50ms);
    sender.send("5.050,3000.0,1.000\n");
  }
  ASSERT_TRUE(counted(feed, 9));
  FeedStatus status = feed.status();
  EXPECT_EQ(status.state, FeedState::live);
  EXPECT_TRUE(status.paused);
  // The time moves on to 5.100, and paused clears.
  sender.send("5.100,3000.0,1.000\n");
  ASSERT_TRUE(counted(feed, 10));
  EXPECT_FALSE(feed.status().paused);
}

// Binary mode: one int chunk of four bytes, then a four-byte footer. A record is eight bytes, and
// a four-byte datagram is skipped as too short.
TEST(UdpFeed, BinaryDatagramsAreRecordsToo) {
  const std::string xml = R"(<PropertyList><generic><output>
   <binary_mode>true</binary_mode><binary_footer>magic,0x4647</binary_footer>
   <chunk><type>int</type><variable>74</variable></chunk>
  </output></generic></PropertyList>)";
  UdpFeed feed(parse_generic_protocol(xml, "feed.xml"), parse_feed_address("udp:127.0.0.1:0"));
  const Sender sender(feed.port());
  sender.send(std::string("\0\0\x0b\xb8\0\0\x46\x47", 8));  // 3000, footer
  sender.send(std::string("\0\0\x0b\xb9", 4));              // no footer
  ASSERT_TRUE(counted(feed, 2));
  const std::optional<DecodedRecord> newest = feed.poll();
  ASSERT_TRUE(newest.has_value());
  ASSERT_EQ(newest->values.size(), 1u);
  EXPECT_EQ(newest->values[0].value, 3000);
  EXPECT_EQ(feed.status().skipped, 1u);
  EXPECT_EQ(feed.status().last_skip, "4 bytes where the protocol's records have 8");
}

// printf's words for a value that is not a number are skipped like any
// malformed field: the record before stays the newest.
class NonFiniteDatagram : public ::testing::TestWithParam<const char*> {};

// The good record comes first, so the non-finite one must leave it as the newest rather than
// replace it.
TEST_P(NonFiniteDatagram, IsSkippedAndNamed) {
  UdpFeed feed = open_feed();
  const Sender sender(feed.port());
  sender.send("1.000,3000.0,1.000\n");
  sender.send(GetParam());
  ASSERT_TRUE(counted(feed, 2));
  const std::optional<DecodedRecord> newest = feed.poll();
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(altitude(*newest), 3000.0);
  const FeedStatus status = feed.status();
  EXPECT_EQ(status.records, 1u);
  EXPECT_EQ(status.skipped, 1u);
  EXPECT_NE(status.last_skip.find("is not a finite number"), std::string::npos) << status.last_skip;
}

// Each case covers a sign, a different field (the time among them) or a different letter case of
// the same word.
INSTANTIATE_TEST_SUITE_P(Feeds, NonFiniteDatagram,
                         ::testing::Values("1.050,nan,1.000\n", "1.050,-nan,1.000\n", "1.050,3000.0,inf\n",
                                           "1.050,3000.0,-inf\n", "nan,3000.0,1.000\n", "1.050,NaN,1.000\n"));

// The lost time is 300 ms, so the 400 ms sleep below is long enough for the first sender to count
// as gone.
TEST(UdpFeed, LocksOntoTheFirstSenderAndNamesAnyOther) {
  UdpFeed feed = open_feed({.lost_after = 300ms});
  const Sender flightgear(feed.port());
  const Sender intruder(feed.port());
  flightgear.send("1.000,3131.0,1.000\n");
  ASSERT_TRUE(counted(feed, 1));
  for (int i = 0; i < 3; ++i) {
    intruder.send("1.050,2963.0,1.000\n");
    flightgear.send("1.050,3131.0,1.000\n");
  }
  // The first record, plus three datagrams from each sender, makes seven.
  ASSERT_TRUE(counted(feed, 7));
  EXPECT_EQ(altitude(*feed.poll()), 3131.0);
  FeedStatus status = feed.status();
  // Only the locked sender's four datagrams are records. The intruder's three are counted under
  // other_senders.
  EXPECT_EQ(status.records, 4u);
  EXPECT_EQ(status.sender, flightgear.name());
  ASSERT_EQ(status.other_senders.size(), 1u);
  EXPECT_EQ(status.other_senders[0].address, intruder.name());
  EXPECT_EQ(status.other_senders[0].datagrams, 3u);

  // The first sender gone quiet past the lost time, another may take over.
  std::this_thread::sleep_for(400ms);
  intruder.send("2.000,2963.0,1.000\n");
  // Waiting on records, not on counted, proves the intruder's datagram was taken as a record and
  // not filed as another sender's.
  ASSERT_TRUE(wait_for([&] { return feed.status().records == 5; }));
  EXPECT_EQ(altitude(*feed.poll()), 2963.0);
  status = feed.status();
  EXPECT_EQ(status.sender, intruder.name());
  // The intruder's entry in other_senders keeps the count it had before it took over.
  EXPECT_EQ(status.other_senders[0].datagrams, 3u);
}

// Thousands of junk datagrams, some of 60 kB, from FlightGear's own address
// (the costliest kind: each must be decoded to be refused), with a real
// record after every two hundred: the records still come through, and every
// datagram is accounted for as a record, a skip or a drop.
TEST(UdpFeed, AFloodOfJunkDoesNotStarveTheRecords) {
  // Twenty rounds of two hundred junk datagrams. In each round, junk numbers 0, 50, 100 and 150
  // are the 60 kB ones, and the rest are "x,y\n".
  constexpr int kRounds = 20;
  constexpr int kJunkPerRound = 200;
  UdpFeed feed = open_feed();
  const Sender sender(feed.port());
  const std::string big(60000, '7');
  std::uint64_t sent = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int junk = 0; junk < kJunkPerRound; ++junk, ++sent) sender.send(junk % 50 == 0 ? big : "x,y\n");
    sender.send(std::to_string(round) + ".000,3000.0,1.000\n");
    ++sent;
    // A short pause each round gives the receiver a chance to catch up before the next burst.
    std::this_thread::sleep_for(1ms);
  }
  // One last record once the flood is over (again, should the system drop it).
  ASSERT_TRUE(wait_for([&] {
    // The record is sent again on every try, because the system may drop any one of them. `sent`
    // grows with each resend, so the accounting below still matches.
    sender.send("100.000,3100.0,1.000\n");
    ++sent;
    std::this_thread::sleep_for(20ms);
    const std::optional<DecodedRecord> newest = feed.poll();
    // A time of 100.0 marks the final record, apart from the numbered round records.
    return newest && newest->time == 100.0;
  }));
  ASSERT_TRUE(counted(feed, sent));
  const FeedStatus status = feed.status();
  // Everything came from one sender, so no other_senders term is needed here.
  EXPECT_EQ(status.records + status.skipped + status.dropped, sent);
  // At least three quarters of the 20 round records, plus the final one: 15 + 1 = 16.
  EXPECT_GE(status.records, kRounds * 3 / 4 + 1u) << status.dropped << " dropped";
  // Drops can fall on records as well as junk, so the skips are bounded below by 4000 minus every
  // drop.
  EXPECT_GE(status.skipped, kRounds * kJunkPerRound - status.dropped);
  EXPECT_EQ(status.state, FeedState::live);
}

TEST(UdpFeed, ABoundKeyIsAFailedWriteForFlightGearOnlySends) {
  UdpFeed feed = open_feed();
  // An event with no binding returns false and leaves no outcome.
  EXPECT_FALSE(feed.press(65884, "Altimetro"));
  EXPECT_TRUE(feed.take_write_outcomes().empty());
  // A bound event is accepted, but this feed only receives, so its one outcome is a failure,
  // numbered as write 1.
  EXPECT_TRUE(feed.press(65883, "Altimetro"));
  const std::vector<WriteOutcome> outcomes = feed.take_write_outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].stage, WriteOutcome::Stage::failed);
  EXPECT_EQ(outcomes[0].write, 1u);
  EXPECT_EQ(outcomes[0].key_event, 65883u);
  EXPECT_EQ(outcomes[0].binding, "baro-up");
  EXPECT_EQ(outcomes[0].property, "/instrumentation/altimeter/setting-inhg");
  EXPECT_NE(outcomes[0].reason.find("only sends"), std::string::npos) << outcomes[0].reason;
}

TEST(UdpFeed, PortInUseIsAClearError) {
  const UdpFeed first = open_feed();
  const std::string address = "udp:127.0.0.1:" + std::to_string(first.port());
  try {
    // The same address and port as the feed still open above, so the bind must fail.
    UdpFeed second(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address(address));
    FAIL() << "bound twice";
  } catch (const HostError& error) {
    EXPECT_EQ(error.what(), address + ": the port is already in use (another program listens on it)");
  }
}

// One address text and what parsing must give. A null `address` means the text must be refused.
struct AddressCase {
  const char* text;
  const char* address;  // nullptr: refused
  std::uint16_t port;
};
// Lets googletest show the address text in test names and failure messages, instead of the
// struct's bytes.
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

// A bare port means loopback, and "localhost" becomes 127.0.0.1. IPv6 needs brackets. Refused are:
// no scheme, another scheme, nothing after the colon, a port above 65535, trailing letters, an
// empty host, and an empty port.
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

// Either parsing or opening the feed may throw; the test only needs a HostError from one of them.
TEST(UdpFeed, AddressThatIsNotAnIpIsRefused) {
  EXPECT_THROW(UdpFeed(parse_generic_protocol(kProtocol, "feed.xml"), parse_feed_address("udp:example:5500")),
               HostError);
}

}  // namespace
}  // namespace panel_host::feeds
