// A live panel in the browser: opens the session on the panel thread, serves
// the page and its API until SIGINT or SIGTERM, then closes the session the
// normal way.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "panel_state.h"

namespace panel_host {

inline constexpr int kDefaultServePort = 8088;

struct ServerSettings {
  ServeSettings panel;
  std::string bind = "127.0.0.1";
  int port = kDefaultServePort;            // 0: any free port
  std::vector<std::string> allowed_hosts;  // --allow-host: more names requests may give in Host
  // --token: empty for none on loopback (and one made beyond it), "auto" to
  // have one made, or the token itself.
  std::string token;
  bool read_only = false;
  std::string flightgear;  // udp:[ADDR:]PORT or http://HOST[:PORT]; empty: no feed
  std::string protocol;    // the feed's mapping file
  bool announce = true;    // print the `serving URL` line (a restarted worker does not)
};

inline constexpr const char* kMadeToken = "auto";

// Whether `address` is a loopback address or name (only this machine can
// reach a server there).
bool is_loopback(const std::string& address);

// The token the server will ask for: --token's, one made for "auto" or for
// an address beyond loopback, or none.
std::string settled_token(const ServerSettings& settings);

// Serves until SIGINT or SIGTERM; prints `serving URL` first (the URL with
// `?token=TOKEN` when a token is needed) and, after the session is closed,
// the sound library's ledger as a `sound` event line. Returns the exit
// status; throws HostError for bad input.
int serve_until_stopped(const ServerSettings& settings, std::ostream& out, std::ostream& messages);

}  // namespace panel_host
