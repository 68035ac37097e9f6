// The HTTP side of `serve`: the page's assets, the JSON API and the event
// stream, on a cpp-httplib server. Handlers parse and check requests, then
// hand the work to the panel thread.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "event_stream.h"
#include "panel_thread.h"

namespace panel_host {

inline constexpr std::size_t kLargestRequestBody = 1u << 20;

// Which pages may drive the panel: a request whose Origin header is present
// and names another site is refused.
struct OriginRule {
  std::vector<std::string> allowed;  // "http://HOST:PORT"
  bool same_host_allowed = false;    // bound to every address: the Host the page came from
  bool admits(const std::string& origin, const std::string& host_header) const;
};

OriginRule origin_rule(const std::string& bind_address, int port);

void install_api(httplib::Server& server, PanelThread& panel, EventHub& events, const OriginRule& origins);

}  // namespace panel_host
