/*
 * Keeps per-feed arrival bookkeeping. arrived() puts each arrival time into a one-second window
 * for the rate. When the record carries simulation time, it also puts the arrival-minus-simulation
 * offset into a ten-second window for the lag. The const queries read these windows against a
 * caller-given now, and sim_time_still reuses state() to require that records are still coming.
 */
#include "feed_status.h"

#include <algorithm>

namespace panel_host::feeds {
namespace {

double seconds_of(FeedClock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

}  // namespace

std::string_view feed_state_name(FeedState state) {
  switch (state) {
    case FeedState::connecting:
      return "connecting";
    case FeedState::live:
      return "live";
    case FeedState::lost:
      return "lost";
  }
  // Reached only for a value outside the three enumerators.
  return "lost";
}

void FeedTiming::arrived(FeedClock::time_point at, std::optional<double> sim_time) {
  ++records_;
  newest_ = at;
  recent_.push_back(at);
  while (!recent_.empty() && recent_.front() <= at - kRateWindow) recent_.pop_front();
  if (!sim_time) {
    // A record without time clears all lag state, so sim_lag returns nullopt until timed records
    // come again.
    newest_offset_.reset();
    newest_sim_time_.reset();
    sim_time_moved_.reset();
    return;
  }
  // A repeated simulation time leaves sim_time_moved_ unchanged, which is how a paused simulation
  // is seen.
  if (sim_time != newest_sim_time_) sim_time_moved_ = at;
  newest_sim_time_ = sim_time;
  const double offset = seconds_of(at) - *sim_time;
  // The simulation started again (or jumped back): older delays mean nothing.
  if (newest_offset_ && !delays_.empty() && offset > *newest_offset_ + kLagWindow.count()) delays_.clear();
  newest_offset_ = offset;
  delays_.push_back({at, offset});
  while (!delays_.empty() && delays_.front().at < at - kLagWindow) delays_.pop_front();
}

double FeedTiming::records_per_second(FeedClock::time_point now) const {
  const auto in_window = std::count_if(recent_.begin(), recent_.end(),
                                       [&](FeedClock::time_point at) { return at > now - kRateWindow; });
  // The count is divided by the window's seconds, which is 1.
  return static_cast<double>(in_window) / std::chrono::duration<double>(kRateWindow).count();
}

std::optional<double> FeedTiming::age(FeedClock::time_point now) const {
  if (!newest_) return std::nullopt;
  return std::max(0.0, std::chrono::duration<double>(now - *newest_).count());
}

std::optional<double> FeedTiming::sim_lag(FeedClock::time_point now) const {
  if (!newest_offset_) return std::nullopt;
  double least = *newest_offset_;
  for (const Delay& delay : delays_)
    if (delay.at >= now - kLagWindow) least = std::min(least, delay.offset);
  // With offsets 2.0 (least in the window) and 2.5 (newest) and an age of 0.1 s, the lag is 0.1 +
  // 0.5 = 0.6.
  return *age(now) + (*newest_offset_ - least);
}

FeedState FeedTiming::state(FeedClock::time_point now, FeedClock::duration lost_after) const {
  if (!newest_) return FeedState::connecting;
  return now - *newest_ > lost_after ? FeedState::lost : FeedState::live;
}

bool FeedTiming::sim_time_still(FeedClock::time_point now, FeedClock::duration still_after) const {
  // True only while records still arrive within still_after and the simulation time last changed
  // longer ago than that.
  return sim_time_moved_ && state(now, still_after) == FeedState::live &&
         now - *sim_time_moved_ > still_after;
}

}  // namespace panel_host::feeds
