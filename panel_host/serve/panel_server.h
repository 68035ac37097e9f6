// `panel-host serve`: a live panel in the browser. Opens the session on the
// panel thread, serves the page and its API until SIGINT or SIGTERM, then
// closes the session the normal way.
#pragma once

#include <ostream>
#include <string>

#include "panel_state.h"

namespace panel_host {

inline constexpr int kDefaultServePort = 8088;

struct ServeOptions {
  ServeSettings settings;
  std::string bind = "127.0.0.1";
  int port = kDefaultServePort;
  std::string scale_text = "1";  // as written, for messages
  std::string flightgear;        // udp:[ADDR:]PORT; empty: no feed
  std::string protocol;          // the feed's generic-protocol file
  std::string speed_text;        // --speed as written; empty: not given
};

// Serves until a signal; prints `serving http://ADDR:PORT/` first and, after
// the session is closed, the sound library's ledger as a `sound` event line.
// Returns the exit status; throws HostError for bad input.
int serve(const ServeOptions& options, std::ostream& out, std::ostream& messages);

}  // namespace panel_host
