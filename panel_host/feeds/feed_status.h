// How a live feed is doing, in the same terms for every kind of feed, and
// the clock work behind it (rate, age, simulation-time lag).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panel_host::feeds {

using FeedClock = std::chrono::steady_clock;

// connecting: no record yet; live: a record within the last `lost_after`;
// lost: records came, then none for longer than that.
enum class FeedState { connecting, live, lost };
std::string_view feed_state_name(FeedState state);

struct OtherSender {
  std::string address;  // "127.0.0.1:40123"
  std::uint64_t datagrams = 0;
};

struct FeedStatus {
  std::string source;  // "udp:127.0.0.1:5500", "http://127.0.0.1:8080"
  FeedState state = FeedState::connecting;
  std::uint64_t records = 0;      // decoded: datagrams (UDP), FlightGear frames (web server)
  double records_per_second = 0;  // in the last second
  // Seconds since the newest record arrived; none before the first.
  std::optional<double> age;
  // With a time chunk: how far, in simulation seconds, the newest record
  // trails the simulator's clock now, judged against the least delayed
  // record of the last 10 s (so 0 plus the age when records come on time).
  std::optional<double> sim_lag;
  std::uint64_t skipped = 0;  // malformed records and messages
  std::string last_skip;      // why the newest of them was skipped
  std::uint64_t dropped = 0;  // datagrams the system dropped before they were read (UDP)
  // Where the records come from: the sender locked onto (UDP) or the
  // server connected to (web server); empty before.
  std::string sender;
  std::vector<OtherSender> other_senders;  // UDP: datagrams from anyone else, counted, never applied
  // FlightGear answers but its simulation stands still (paused): records
  // come with the same time (UDP), or none come while it still answers
  // (web server). The values shown are current; the state stays live.
  bool paused = false;
  std::string problem;  // why the feed is not live, when known ("connection refused", ...)
  std::string advice;   // what would make a working feed better (a FlightGear setting)
};

// Arrival bookkeeping shared by the feeds; not thread-safe (each feed locks).
class FeedTiming {
 public:
  static constexpr std::chrono::seconds kRateWindow{1};
  static constexpr std::chrono::seconds kLagWindow{10};

  // A record arrived at `at`, from simulation time `sim_time` if known.
  void arrived(FeedClock::time_point at, std::optional<double> sim_time);

  std::uint64_t records() const { return records_; }
  std::optional<FeedClock::time_point> newest() const { return newest_; }
  double records_per_second(FeedClock::time_point now) const;
  std::optional<double> age(FeedClock::time_point now) const;
  std::optional<double> sim_lag(FeedClock::time_point now) const;
  FeedState state(FeedClock::time_point now, FeedClock::duration lost_after) const;
  // Records keep coming, but their simulation time has not moved for longer than `still_after`.
  bool sim_time_still(FeedClock::time_point now, FeedClock::duration still_after) const;

 private:
  struct Delay {
    FeedClock::time_point at;
    double offset;  // arrival seconds - simulation seconds
  };
  std::uint64_t records_ = 0;
  std::optional<FeedClock::time_point> newest_;
  std::optional<double> newest_offset_;
  std::optional<double> newest_sim_time_;
  std::optional<FeedClock::time_point> sim_time_moved_;  // when a record last brought a new simulation time
  std::deque<FeedClock::time_point> recent_;             // arrivals within the rate window
  std::deque<Delay> delays_;                             // within the lag window
};

}  // namespace panel_host::feeds
