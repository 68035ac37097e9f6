/*
 * Links a feed to the session and the pages, one step per frame on the panel thread. before_frame
 * applies the variables of a polled record, reads the status, fails or repairs keys as the state
 * changes, forwards write outcomes, then publishes the status when the state changed or the
 * interval passed. The failure bookkeeping carries from one frame to the next through state_ and
 * failed_by_feed_. The two JSON builders shape the `feed` and `feed-write` events and the status
 * returned by status_json.
 */
#include "feed_link.h"

#include <vector>

#include "feeds/feed_status.h"
#include "feeds/property_writes.h"
#include "panel_state.h"

namespace panel_host {
namespace {

// An absent value becomes JSON null, so the key is present with null rather than missing.
Json optional_number(const std::optional<double>& value) {
  return value ? json_number(*value) : Json(nullptr);
}

// A bool stays a JSON bool; any other held value is read as a double.
Json property_value_json(const std::optional<feeds::PropertyValue>& value) {
  if (!value) return nullptr;
  if (const bool* on = std::get_if<bool>(&*value)) return *on;
  return json_number(std::get<double>(*value));
}

void publish(PanelEvents& events, std::string_view name, const Json& data) {
  // Feed events go to every window's stream, not to one window.
  events.publish(PanelEvents::kEveryWindow, name, stream_json(data));
}

}  // namespace

Json feed_status_json(const feeds::FeedStatus& status) {
  Json others = Json::array();
  for (const feeds::OtherSender& other : status.other_senders)
    others.push_back({{"address", other.address}, {"datagrams", other.datagrams}});
  return {{"source", status.source},
          {"state", feeds::feed_state_name(status.state)},
          {"records", status.records},
          {"records_per_second", json_number(status.records_per_second)},
          {"age", optional_number(status.age)},
          {"sim_lag", optional_number(status.sim_lag)},
          {"skipped", status.skipped},
          {"last_skip", status.last_skip},
          {"dropped", status.dropped},
          {"sender", status.sender},
          {"other_senders", others},
          {"paused", status.paused},
          {"problem", status.problem},
          {"advice", status.advice}};
}

Json write_outcome_json(const feeds::WriteOutcome& outcome, double time) {
  return {{"time", json_number(time)},
          {"write", outcome.write},
          {"stage", feeds::write_stage_name(outcome.stage)},
          {"key_event", outcome.key_event},
          {"binding", outcome.binding},
          {"property", outcome.property},
          {"value", property_value_json(outcome.value)},
          {"answer", property_value_json(outcome.answer)},
          {"reason", outcome.reason}};
}

FeedLink::FeedLink(std::unique_ptr<feeds::Feed> feed) : feed_(std::move(feed)) {}

void FeedLink::before_frame(Session& session, PanelEvents& events, double time) {
  take_record(session);
  const auto now = std::chrono::steady_clock::now();
  const feeds::FeedStatus status = feed_->status(now);
  // Compared before follow_state overwrites state_. state_ starts empty, so the first frame counts
  // as changed and publishes at once.
  const bool changed = status.state != state_;
  follow_state(session, status.state);
  // Write outcomes are drained every frame, even when the status is not due.
  send_writes(events, time);
  // Example: a publish at t0 sets next_status_ to t0+1s; frames before then publish only when the
  // state changes.
  if (!changed && now < next_status_) return;
  next_status_ = now + kStatusInterval;
  if (events.has_clients(PanelEvents::kEveryWindow)) publish(events, "feed", feed_status_json(status));
}

void FeedLink::key_sent(std::uint32_t key_event, std::string_view gauge) {
  feed_->press(key_event, gauge);
}

Json FeedLink::status_json() const {
  return feed_status_json(feed_->status());
}

void FeedLink::take_record(Session& session) {
  // poll yields at most one record, so at most one record's values are applied per frame.
  const std::optional<feeds::DecodedRecord> record = feed_->poll();
  if (!record) return;
  NoEvents none;
  for (const feeds::VariableValue& value : record->values)
    session.apply(command::SetVariable{.id = value.id, .value = value.value}, none);
}

void FeedLink::follow_state(Session& session, feeds::FeedState state) {
  const std::set<std::int32_t>& failed = session.host().failed_keys();
  NoEvents none;
  // Failures are set only on the transition into lost, not on each lost frame. A key the page had
  // already failed is left out of failed_by_feed_. Example: lost_failures {3, 7} with 7 already
  // failed fails only 3, and only 3 is repaired later.
  if (state == feeds::FeedState::lost) {
    if (state_ != feeds::FeedState::lost)
      for (const std::int32_t key : feed_->lost_failures())
        if (!failed.contains(key)) {
          session.apply(command::Fail{key}, none);
          failed_by_feed_.insert(key);
        }
    // One repaired meanwhile (on the page, by a script) is no longer the feed's.
    std::erase_if(failed_by_feed_, [&](std::int32_t key) { return !failed.contains(key); });
  } else if (state == feeds::FeedState::live) {
    // Only keys this link set are repaired. A state that is neither lost nor live leaves failures
    // alone but still updates state_, so lost, then another state, then lost fails the keys again.
    for (const std::int32_t key : failed_by_feed_) session.apply(command::Repair{key}, none);
    failed_by_feed_.clear();
  }
  state_ = state;
}

void FeedLink::send_writes(PanelEvents& events, double time) {
  const std::vector<feeds::WriteOutcome> outcomes = feed_->take_write_outcomes();
  // Outcomes are taken from the feed before the client check, so with no listeners they are
  // discarded instead of piling up.
  if (outcomes.empty() || !events.has_clients(PanelEvents::kEveryWindow)) return;
  for (const feeds::WriteOutcome& outcome : outcomes)
    publish(events, "feed-write", write_outcome_json(outcome, time));
}

}  // namespace panel_host
