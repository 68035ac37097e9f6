// A live FlightGear feed joined to the served panel. Before each frame it
// sets the host variables the feed brought, sets the mapping's lost failures
// when the feed turns lost (and repairs, when it is live again, only those it
// set), and tells the pages what became of each knob's write and, once a
// second or when the state changes, how the feed is doing. The key events
// the gauges send go to the feed, which writes the bound ones to FlightGear.
// Only the panel thread calls it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/json_text.h"
#include "feeds/feed.h"
#include "panel_events.h"
#include "session/session.h"

namespace panel_host {

// The `feed` event and /api/session's "feed": {"source", "state",
// "records", "records_per_second", "age", "sim_lag", "skipped",
// "last_skip", "dropped", "sender", "other_senders", "paused", "problem",
// "advice"}.
Json feed_status_json(const feeds::FeedStatus& status);
// The `feed-write` event: {"time", "write", "stage", "key_event", "binding",
// "property", "value", "answer", "reason"}; `time` is the panel's clock.
Json write_outcome_json(const feeds::WriteOutcome& outcome, double time);

class FeedLink {
 public:
  static constexpr std::chrono::seconds kStatusInterval{1};

  explicit FeedLink(std::unique_ptr<feeds::Feed> feed);

  const std::string& name() const { return feed_->name(); }

  // Before each frame; `time` is the panel's clock for the events.
  void before_frame(Session& session, PanelEvents& events, double time);
  // A key event the gauge `gauge` sent (its name as the panel names it).
  void key_sent(std::uint32_t key_event, std::string_view gauge);
  // The status as the `feed` event carries it.
  Json status_json() const;

 private:
  void take_record(Session& session);
  void follow_state(Session& session, feeds::FeedState state);
  void send_writes(PanelEvents& events, double time);

  std::unique_ptr<feeds::Feed> feed_;
  std::optional<feeds::FeedState> state_;  // as last seen
  std::set<std::int32_t> failed_by_feed_;  // lost failures this link set and has not repaired
  std::chrono::steady_clock::time_point next_status_{};
};

}  // namespace panel_host
