// `run`'s output: each event of the session as one line of JSON.
#pragma once

#include <ostream>
#include <string>

#include "session/events.h"

namespace panel_host {

class EventLines : public EventSink {
 public:
  explicit EventLines(std::ostream& out) : out_(out) {}
  void on(const SessionEvent& event) override;
  void flush() { out_.flush(); }

 private:
  std::ostream& out_;
  std::string line_;  // reused, so that a line allocates nothing
};

}  // namespace panel_host
