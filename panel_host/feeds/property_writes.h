// Writes to FlightGear's properties from bound key events, and what came of
// each: every write is reported `sent` or `failed`, and every sent one then
// `confirmed` (FlightGear reported the value) or `failed` (it did not, in
// time, or the connection ended). None is lost silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed_status.h"
#include "key_bindings.h"

namespace panel_host::feeds {

struct WriteOutcome {
  enum class Stage { sent, confirmed, failed };
  std::uint64_t write = 0;  // a feed numbers its writes from 1; one write's stages share it
  Stage stage = Stage::failed;
  std::uint32_t key_event = 0;
  std::string binding;  // the key's name in the mapping
  std::string property;
  std::optional<PropertyValue> value;   // written, or meant to be
  std::optional<PropertyValue> answer;  // confirmed: FlightGear's value; failed: the last it reported, if any
  std::string reason;                   // failed: why
};
std::string_view write_stage_name(WriteOutcome::Stage stage);

// True when FlightGear's reported value is the value written (it prints six
// decimals).
bool same_property_value(const PropertyValue& reported, const PropertyValue& written);

class PropertyWrites {
 public:
  explicit PropertyWrites(FeedClock::duration answer_timeout) : answer_timeout_(answer_timeout) {}

  // A new write for `binding`, numbered; nothing is reported yet.
  WriteOutcome start(const KeyBinding& binding);
  void fail(WriteOutcome write, std::string reason);
  // Reports it sent; it waits for FlightGear's answer until now + the timeout.
  void sent(WriteOutcome write, const PropertyValue& value, FeedClock::time_point now);

  // The value of the newest write to `property` still waiting, so that
  // steps pressed quickly add up.
  std::optional<PropertyValue> waiting_value(std::string_view property) const;
  // FlightGear reported a value for a path: confirms the oldest waiting
  // write of that value.
  void reported(std::string_view path, const std::optional<PropertyValue>& value);
  // The connection ended: every waiting write fails with `why`.
  void connection_ended(const std::string& why);
  // What happened since the last call, in order; writes past their time fail first.
  std::vector<WriteOutcome> take(FeedClock::time_point now);

 private:
  struct Waiting {
    WriteOutcome write;
    std::string path;  // as FlightGear reports it
    FeedClock::time_point deadline;
  };

  FeedClock::duration answer_timeout_;
  std::uint64_t next_ = 1;
  std::vector<Waiting> waiting_;
  std::vector<WriteOutcome> outcomes_;
};

}  // namespace panel_host::feeds
