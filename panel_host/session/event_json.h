// The one JSON writer of each session event: `run` prints them as lines,
// serve sends them, the fuzzers and tests read them.
#pragma once

#include <string>

#include "events.h"

namespace panel_host {

// The name an event goes by: "update", "click", "hover", "service",
// "instance", "sound", "expect" or "fault".
const char* event_name(const SessionEvent& event);

// The event's members, without its name, into the object `out` has open.
void write_event_members(JsonText& out, const SessionEvent& event);

// {"event": NAME, MEMBERS...}
void write_event(JsonText& out, const SessionEvent& event);
std::string event_line(const SessionEvent& event);

}  // namespace panel_host
