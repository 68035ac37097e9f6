// A live FlightGear feed from its built-in web server (fgfs --httpd=PORT):
// the property websocket /PropertyListener, both ways. The feed subscribes
// to every property the mapping names (addListener) and asks each once
// (get: FlightGear sends nothing for a path that another connection of the
// same session watched until it changes), turns the updates into host
// variables with the mapping's conversions, and writes bound key events as
// property sets. When FlightGear goes away, or never answers, it tries
// again every couple of seconds on a thread of its own. FlightGear sends no
// new frame while paused (with its default pacing, no update at all), so
// when no frame comes the feed asks for /sim/freeze/master: an answer shows
// that FlightGear is there, and whether it is paused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "feed.h"
#include "net/websocket_client.h"
#include "property_table.h"

namespace panel_host::feeds {

// http://HOST[:PORT][/]: FlightGear's web server; the port is 80 when left out.
struct WebServerAddress {
  std::string host;
  std::uint16_t port = 80;
};
WebServerAddress parse_web_server_address(std::string_view text);

struct WebServerFeedSettings {
  // At least this between the starts of two attempts to connect (so a
  // connection that was up a while and ends is tried again at once).
  FeedClock::duration retry_after = std::chrono::seconds(2);
  // Silence after which the feed is lost.
  FeedClock::duration lost_after = std::chrono::seconds(1);
  // Connecting, and a connection on which nothing arrives (FlightGear pings
  // an idle one every 5 s or so).
  net::WebSocketTimeouts timeouts{.connect = std::chrono::seconds(3),
                                  .idle = std::chrono::seconds(12),
                                  .close = std::chrono::milliseconds(500)};
  // How long a write waits for FlightGear to report the value it set.
  FeedClock::duration answer_timeout = std::chrono::seconds(2);
  // Silence after which the feed asks whether FlightGear is there (and again as often).
  FeedClock::duration probe_after = std::chrono::milliseconds(500);
};

class WebServerFeed final : public Feed {
 public:
  static constexpr std::string_view kListenerPath = "/PropertyListener";
  static constexpr std::string_view kPauseProperty = "/sim/freeze/master";
  // FlightGear 2020.3 sends changes at most once per this many seconds of
  // simulation time (0.05 when the property is not set), and only those of
  // the frame it sends in: above 20 frames a second it misses changes.
  static constexpr std::string_view kPacingProperty = "/sim/http/property-websocket/update-interval-secs";

  WebServerFeed(GenericProtocol mapping, const WebServerAddress& address,
                WebServerFeedSettings settings = {});
  ~WebServerFeed() override;
  WebServerFeed(const WebServerFeed&) = delete;
  WebServerFeed& operator=(const WebServerFeed&) = delete;

  // "http://127.0.0.1:8080"
  const std::string& name() const override { return name_; }
  std::optional<DecodedRecord> poll() override;
  FeedStatus status(FeedClock::time_point now = FeedClock::now()) const override;
  bool press(std::uint32_t key_event, std::string_view gauge,
             FeedClock::time_point now = FeedClock::now()) override;
  std::vector<WriteOutcome> take_write_outcomes(FeedClock::time_point now = FeedClock::now()) override;
  const std::vector<std::int32_t>& lost_failures() const override { return mapping_.lost_failures; }

 private:
  void keep_connected();
  void subscribe();
  // While connected: asks about the pause whenever FlightGear is silent.
  void keep_asking(std::unique_lock<std::mutex>& lock);
  void take_message(std::string_view message);
  void connection_ended(const net::WebSocketEnd& end);

  const GenericProtocol mapping_;
  const net::WebSocketEndpoint endpoint_;
  const WebServerFeedSettings settings_;
  const std::string name_;

  mutable std::mutex mutex_;  // guards all below
  std::condition_variable changed_;
  bool stopping_ = false;
  bool stopped_ = false;
  bool connected_ = false;
  std::uint64_t ends_ = 0;  // connections that ended
  PropertyTable table_;
  PropertyWrites writes_;
  FeedTiming timing_;
  std::optional<double> frame_sim_time_;  // the "ts" of the frame arriving
  std::vector<VariableValue> fresh_;      // since the last poll
  std::optional<double> fresh_time_;
  bool has_fresh_ = false;
  std::uint64_t skipped_ = 0;
  std::string last_skip_;
  std::string sender_;
  std::string problem_;
  std::optional<FeedClock::time_point> heard_;  // the newest message of any kind
  bool paused_ = false;                         // FlightGear's answer, until the next frame
  std::optional<bool> paced_;                   // FlightGear paces its updates (once known)

  net::WebSocketClient client_;
  std::thread connector_;
};

}  // namespace panel_host::feeds
