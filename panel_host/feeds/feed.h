// A live feed of host variables from FlightGear, whichever way it comes:
// its generic protocol over UDP (udp_feed.h) or its web server's property
// websocket (web_server_feed.h). Each reads on a thread of its own; the
// panel thread takes the newest values once a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed_status.h"
#include "generic_protocol.h"
#include "property_writes.h"
#include "record_decoder.h"

namespace panel_host::feeds {

class Feed {
 public:
  virtual ~Feed() = default;

  // "udp:127.0.0.1:5500", "http://127.0.0.1:8080"
  virtual const std::string& name() const = 0;

  // What arrived since the last call, or nullopt: the newest record (UDP),
  // or every variable updated since, each with its newest value (web
  // server); `time` is the newest record time when the mapping has one.
  virtual std::optional<DecodedRecord> poll() = 0;

  virtual FeedStatus status(FeedClock::time_point now = FeedClock::now()) const = 0;

  // A key event a gauge sent (`gauge`: its name, as panel.cfg writes it).
  // When the mapping binds it, the feed writes the property and reports
  // what came of it through take_write_outcomes(); false when it is not bound.
  virtual bool press(std::uint32_t key_event, std::string_view gauge,
                     FeedClock::time_point now = FeedClock::now()) = 0;
  // The write outcomes since the last call, in order.
  virtual std::vector<WriteOutcome> take_write_outcomes(FeedClock::time_point now = FeedClock::now()) = 0;

  // The failure keys to set while the feed is lost (the mapping's <feed-lost>).
  virtual const std::vector<std::int32_t>& lost_failures() const = 0;
};

// Opens the feed `source` names: udp:[ADDR:]PORT or http://HOST[:PORT].
// A source that is neither, or a port that cannot be bound, throws HostError.
std::unique_ptr<Feed> open_feed(std::string_view source, GenericProtocol mapping);

}  // namespace panel_host::feeds
