// A capture of a FlightGear generic-protocol feed turned
// into a script of the session language (`set` and `wait` lines).
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace panel_host::feeds {

struct ImportOptions {
  std::string protocol;        // the protocol file the capture was made with
  std::string capture;         // ASCII records, or binary records back to back
  std::string output;          // the script file; empty or "-" for script_out
  std::optional<double> rate;  // records per second, when the protocol has no time chunk
};

// Writes the script, warns on `messages` about each record it skips and ends
// with a summary there. Returns 0; bad files or options throw HostError.
int import_capture(const ImportOptions& options, std::ostream& script_out, std::ostream& messages);

}  // namespace panel_host::feeds
