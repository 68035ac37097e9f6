/*
 * Tracks each write from a key binding through its stages. start numbers it, sent or fail records
 * its first outcome, and reported confirms it when FlightGear echoes the value. take expires the
 * rest and hands out every outcome in order. Waiting writes are kept with their normalized path
 * and deadline.
 */
#include "property_writes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "property_messages.h"

namespace panel_host::feeds {
namespace {

// Bools count as 1 and 0, so a written true matches a reported 1.0.
double as_number(const PropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
  return std::get<double>(value);
}

}  // namespace

std::string_view write_stage_name(WriteOutcome::Stage stage) {
  switch (stage) {
    case WriteOutcome::Stage::sent:
      return "sent";
    case WriteOutcome::Stage::confirmed:
      return "confirmed";
    case WriteOutcome::Stage::failed:
      return "failed";
  }
  // Reached only for a value outside the enum.
  return "failed";
}

bool same_property_value(const PropertyValue& reported, const PropertyValue& written) {
  const double a = as_number(reported);
  const double b = as_number(written);
  // Six decimals, or six significant digits for large numbers.
  return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

WriteOutcome PropertyWrites::start(const KeyBinding& binding) {
  WriteOutcome write;
  // Numbers start at 1 and grow with each start, and none is reused.
  write.write = next_++;
  write.key_event = binding.key_event;
  write.binding = binding.name;
  write.property = binding.property;
  return write;
}

void PropertyWrites::fail(WriteOutcome write, std::string reason) {
  write.stage = WriteOutcome::Stage::failed;
  write.reason = std::move(reason);
  outcomes_.push_back(std::move(write));
}

void PropertyWrites::sent(WriteOutcome write, const PropertyValue& value, FeedClock::time_point now) {
  write.stage = WriteOutcome::Stage::sent;
  write.value = value;
  // The sent stage is recorded at once; the entry in waiting_ keeps the value for the later
  // confirmation.
  outcomes_.push_back(write);
  std::string path = flightgear_path(write.property);
  waiting_.push_back({std::move(write), std::move(path), now + answer_timeout_});
}

std::optional<PropertyValue> PropertyWrites::waiting_value(std::string_view property) const {
  const std::string path = flightgear_path(property);
  // Scans newest first, so a second quick press builds on the first write's value rather than on
  // FlightGear's older report.
  for (auto waiting = waiting_.rbegin(); waiting != waiting_.rend(); ++waiting)
    if (waiting->path == path) return waiting->write.value;
  return std::nullopt;
}

void PropertyWrites::reported(std::string_view path, const std::optional<PropertyValue>& value) {
  bool confirmed = false;
  for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
    if (waiting->path != path) {
      ++waiting;
      continue;
    }
    // Each report confirms at most one write, the oldest match; later ones for the path only note
    // the reported value, and a report with no value clears what they noted.
    if (!confirmed && value && same_property_value(*value, *waiting->write.value)) {
      WriteOutcome write = std::move(waiting->write);
      write.stage = WriteOutcome::Stage::confirmed;
      write.answer = value;
      outcomes_.push_back(std::move(write));
      waiting = waiting_.erase(waiting);
      confirmed = true;
      continue;
    }
    waiting->write.answer = value;
    ++waiting;
  }
}

void PropertyWrites::connection_ended(const std::string& why) {
  for (Waiting& waiting : waiting_) fail(std::move(waiting.write), why);
  waiting_.clear();
}

std::vector<WriteOutcome> PropertyWrites::take(FeedClock::time_point now) {
  for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
    // A deadline equal to `now` counts as expired.
    if (waiting->deadline > now) {
      ++waiting;
      continue;
    }
    WriteOutcome& write = waiting->write;
    // The message says whether FlightGear reported a different value or nothing at all.
    const std::string why =
        write.answer ? fmt::format("FlightGear reports {} = {}, not {}", write.property,
                                   property_value_text(*write.answer), property_value_text(*write.value))
                     : fmt::format("FlightGear did not report {} within {:.1f} s", write.property,
                                   std::chrono::duration<double>(answer_timeout_).count());
    fail(std::move(write), why);
    waiting = waiting_.erase(waiting);
  }
  // Hands over every outcome and leaves the list empty for the next call.
  return std::exchange(outcomes_, {});
}

}  // namespace panel_host::feeds
