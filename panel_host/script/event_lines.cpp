/*
 * Writes each session event to the stream as one JSON line, reusing one buffer.
 */
#include "event_lines.h"

#include "session/event_json.h"

namespace panel_host {

void EventLines::on(const SessionEvent& event) {
  line_.clear();
  JsonText text(line_);
  write_event(text, event);
  line_ += '\n';
  out_ << line_;
}

}  // namespace panel_host
