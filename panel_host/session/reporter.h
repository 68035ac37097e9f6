// Where a session's events go: one JSON object per event. `run` prints them
// as lines, `serve` collects them for its answers, `render` drops them.
#pragma once

#include <ostream>
#include <vector>

#include "report/json_text.h"
#include "runtime/gauge_instance.h"

namespace panel_host {

class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void event(const Json& event) = 0;
  // {"event": "update", "instance": K, "elements": [...]}: the state of an
  // instance, or of a placeholder (no elements) when `instance` is null.
  virtual void instance_state(const GaugeInstance* instance, int number);
  virtual void flush() {}
};

// One line per event.
class LineReporter : public Reporter {
 public:
  explicit LineReporter(std::ostream& out) : out_(out) {}
  void event(const Json& event) override;
  // Written directly: the same line, a few times the update pass instead of many.
  void instance_state(const GaugeInstance* instance, int number) override;
  void flush() override { out_.flush(); }

 private:
  std::ostream& out_;
};

// Keeps the events, for an answer that lists them.
class CollectingReporter : public Reporter {
 public:
  void event(const Json& event) override { events.push_back(event); }
  std::vector<Json> events;
};

// Drops every event.
class SilentReporter : public Reporter {
 public:
  void event(const Json&) override {}
  void instance_state(const GaugeInstance*, int) override {}
};

}  // namespace panel_host
