#include "feed.h"

#include <fmt/format.h>

#include "common/host_error.h"
#include "udp_feed.h"
#include "web_server_feed.h"

namespace panel_host::feeds {

std::unique_ptr<Feed> open_feed(std::string_view source, GenericProtocol mapping) {
  if (source.starts_with("udp:"))
    return std::make_unique<UdpFeed>(std::move(mapping), parse_feed_address(source));
  if (source.starts_with("http://"))
    return std::make_unique<WebServerFeed>(std::move(mapping), parse_web_server_address(source));
  throw HostError(
      fmt::format("feed '{}' is neither udp:[ADDR:]PORT (FlightGear's generic protocol) nor http://HOST:PORT "
                  "(its web server)",
                  source));
}

}  // namespace panel_host::feeds
