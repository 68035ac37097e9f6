/*
 * Follows FlightGear's properties over a WebSocket to its web server, turning listener updates
 * into records and sending bound key presses back as property sets. The constructor builds the
 * watch table from the mapping and starts keep_connected, which connects, subscribes and then
 * waits in keep_asking, probing the pause property when frames stop, until the connection ends or
 * the feed stops. The callbacks given to the client, take_message and connection_ended, share
 * state with poll, status and press under mutex_, and changed_ wakes the connector thread. Updates
 * merge into fresh_ until poll takes them, and writes_ follows each press from start to outcome.
 */
#include "web_server_feed.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "common/host_error.h"

namespace panel_host::feeds {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void bad_address(std::string_view text, std::string_view why) {
  throw HostError(fmt::format(
      "feed '{}' {}; write http://HOST:PORT, the port FlightGear's --httpd=PORT opened", text, why));
}

// IPv6 literals hold colons and so are bracketed: "::1" and 5400 give "[::1]:5400".
std::string host_and_port(const std::string& host, std::uint16_t port) {
  return host.find(':') != std::string::npos ? fmt::format("[{}]:{}", host, port)
                                             : fmt::format("{}:{}", host, port);
}

// The failed cause and any cause not listed fall through to the final return.
std::string ending(const net::WebSocketEnd& end) {
  switch (end.cause) {
    case net::WebSocketEnd::Cause::closed_by_peer:
      return "FlightGear closed the connection (" + end.detail + ")";
    case net::WebSocketEnd::Cause::timed_out:
      return "FlightGear stopped answering: " + end.detail;
    case net::WebSocketEnd::Cause::closed_here:
      return "the connection was closed";
    case net::WebSocketEnd::Cause::failed:
      break;
  }
  return "the connection to FlightGear failed: " + end.detail;
}

}  // namespace

WebServerAddress parse_web_server_address(std::string_view text) {
  std::string_view rest = text;
  if (!rest.starts_with("http://")) bad_address(text, "is not an http:// address");
  rest.remove_prefix(7);
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.find('/') != std::string_view::npos) bad_address(text, "names a path (the feed finds its own)");
  WebServerAddress address;
  std::string_view host = rest;
  std::string_view port;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) bad_address(text, "has an unclosed [");
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    // Only nothing or ":PORT" may follow the closing bracket.
    if (!after.empty() && !after.starts_with(':')) bad_address(text, "has text after the ]");
    if (!after.empty()) port = after.substr(1);
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) bad_address(text, "has no port after the ':'");
  }
  if (host.empty()) bad_address(text, "has no host");
  address.host = std::string(host);
  if (port.empty()) return address;
  unsigned value = 0;
  const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
  if (result.ec != std::errc() || result.ptr != port.data() + port.size() || value == 0 || value > 65535)
    bad_address(text, "has no port number from 1 to 65535");
  address.port = static_cast<std::uint16_t>(value);
  return address;
}

WebServerFeed::WebServerFeed(GenericProtocol mapping, const WebServerAddress& address,
                             WebServerFeedSettings settings)
    : mapping_(std::move(mapping)),
      endpoint_{.host = address.host, .port = address.port, .target = std::string(kListenerPath)},
      settings_(settings),
      name_("http://" + host_and_port(address.host, address.port)),
      table_(mapping_),
      writes_(settings.answer_timeout),
      client_({.message = [this](std::string_view message) { take_message(message); },
               .ended = [this](const net::WebSocketEnd& end) { connection_ended(end); }}) {
  // Throws before the thread starts, so there is nothing to join.
  if (table_.properties().empty())
    throw HostError(mapping_.file +
                    ": no chunk has both a <node> and a <variable>, and no key is bound: "
                    "there is nothing to watch");
  connector_ = std::thread([this] { keep_connected(); });
}

// connect runs without the lock, so one close may land before a new attempt begins; closing again
// every 20 ms until the connector reports stopped_ abandons that attempt too.
WebServerFeed::~WebServerFeed() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
  // An attempt under way is abandoned; the one that starts meanwhile too.
  while (!stopped_) {
    lock.unlock();
    client_.close();
    lock.lock();
    changed_.wait_for(lock, 20ms, [&] { return stopped_; });
  }
  lock.unlock();
  connector_.join();
}

// ends_before catches a connection that ended between connect returning and the lock being taken
// again: it is then neither marked connected nor subscribed.
void WebServerFeed::keep_connected() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const std::uint64_t ends_before = ends_;
    const FeedClock::time_point attempt = FeedClock::now();
    lock.unlock();
    // Connecting without the lock lets the client's callbacks take it meanwhile.
    const std::optional<std::string> error = client_.connect(endpoint_, settings_.timeouts);
    lock.lock();
    if (stopping_) break;
    if (error) {
      problem_ = *error;
    } else if (ends_ == ends_before) {
      connected_ = true;
      sender_ = client_.peer();
      problem_.clear();
      frame_sim_time_.reset();
      subscribe();
      keep_asking(lock);
      if (stopping_) break;
    }
    // Attempts start at least retry_after apart.
    changed_.wait_until(lock, attempt + settings_.retry_after, [&] { return stopping_; });
  }
  // Announced for the destructor's loop.
  stopped_ = true;
  changed_.notify_all();
}

// Each wait releases the lock; after every probe_after interval without a newer frame a get of the
// pause property is sent, whose answer updates heard_ and paused_.
void WebServerFeed::keep_asking(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    changed_.wait_for(lock, settings_.probe_after, [&] { return stopping_ || !connected_; });
    if (stopping_ || !connected_) return;
    // No new frame: paused, or gone? (Other messages may still come: a
    // property that changes while FlightGear is paused.)
    const std::optional<FeedClock::time_point> frame = timing_.newest();
    if (!frame || FeedClock::now() - *frame >= settings_.probe_after)
      client_.send(node_command("get", kPauseProperty));
  }
}

void WebServerFeed::subscribe() {
  // First of all: the answer (or none, when FlightGear has the setting
  // unset) comes before anything else.
  paced_.reset();
  // paced_ goes back to unknown until the answer, or its absence, is seen in take_message.
  client_.send(node_command("get", kPacingProperty));
  for (const std::string& property : table_.properties()) client_.send(node_command("addListener", property));
  // One get a message: FlightGear answers none of a list after a missing path.
  for (const std::string& property : table_.properties()) client_.send(node_command("get", property));
}

// Parsed before locking; heard_ is set even for unreadable messages, so status treats the link as
// answering.
void WebServerFeed::take_message(std::string_view message) {
  const FeedClock::time_point at = FeedClock::now();
  auto read = read_property_update(message);
  const std::lock_guard lock(mutex_);
  heard_ = at;
  if (std::string* problem = std::get_if<std::string>(&read)) {
    ++skipped_;
    last_skip_ = std::move(*problem);
    return;
  }
  const PropertyUpdate& update = std::get<PropertyUpdate>(read);
  if (update.path == kPacingProperty && !table_.watches(kPacingProperty)) {
    const double* interval = update.value ? std::get_if<double>(&*update.value) : nullptr;
    // No value or a positive interval counts as paced: 0.05 shows the advice in status, 0 does
    // not.
    paced_ = !interval || *interval > 0;
    return;
  }
  // FlightGear answers gets in order: no answer came for the pacing, so it is unset.
  if (!paced_ && table_.watches(update.path)) paced_ = true;
  if (update.path == kPauseProperty) {
    // Only a value equal to boolean true sets paused_; anything else clears it.
    paused_ = update.value == PropertyValue(true);
    if (!table_.watches(kPauseProperty)) return;
  }
  const std::optional<double> time = update.sim_time ? table_.record_time(*update.sim_time) : std::nullopt;
  // The updates of one frame share its "ts": together they are one record.
  if (!update.sim_time || update.sim_time != frame_sim_time_) {
    frame_sim_time_ = update.sim_time;
    timing_.arrived(at, time);
    paused_ = false;
  }
  // writes_ sees each update before the table, even one the table then rejects.
  writes_.reported(update.path, update.value);
  if (std::optional<std::string> problem = table_.take(update, fresh_)) {
    ++skipped_;
    last_skip_ = std::move(*problem);
    return;
  }
  // The time is replaced only when the update gives one, so an earlier time can stay with later
  // values.
  if (time) fresh_time_ = time;
}

// Bumping ends_ lets keep_connected see the end, pending writes fail with the reason, and the
// notify wakes keep_asking.
void WebServerFeed::connection_ended(const net::WebSocketEnd& end) {
  const std::lock_guard lock(mutex_);
  ++ends_;
  connected_ = false;
  problem_ = ending(end);
  writes_.connection_ended(problem_ + ", before FlightGear reported the value");
  changed_.notify_all();
}

std::optional<DecodedRecord> WebServerFeed::poll() {
  const std::lock_guard lock(mutex_);
  if (fresh_.empty()) return std::nullopt;
  // Hands over the merged values and leaves fresh_ empty; fresh_time_ stays as it is.
  DecodedRecord record{.time = fresh_time_, .values = std::exchange(fresh_, {})};
  return record;
}

FeedStatus WebServerFeed::status(FeedClock::time_point now) const {
  const std::lock_guard lock(mutex_);
  FeedStatus status;
  status.source = name_;
  status.state = timing_.state(now, settings_.lost_after);
  // Paused, FlightGear sends no new frame but still answers.
  const bool answering = connected_ && heard_ && now - *heard_ <= settings_.lost_after;
  // Paused with no frames for 5 s but a probe answered 0.5 s ago and lost_after 1 s, the feed
  // counts as live and paused.
  if (status.state == FeedState::lost && answering) status.state = FeedState::live;
  status.paused = status.state == FeedState::live && paused_;
  status.records = timing_.records();
  status.records_per_second = timing_.records_per_second(now);
  status.age = timing_.age(now);
  status.sim_lag = timing_.sim_lag(now);
  status.skipped = skipped_;
  status.last_skip = last_skip_;
  status.sender = sender_;
  // A problem is reported only when the feed is not live.
  if (status.state != FeedState::live) status.problem = connected_ ? "FlightGear does not answer" : problem_;
  if (paced_.value_or(false))
    status.advice = fmt::format(
        "FlightGear sends changes at most 20 times a second and misses those between: start it with "
        "--prop:{}=0",
        kPacingProperty);
  return status;
}

// Returns false only without a binding; every other path leaves an outcome in writes_.
bool WebServerFeed::press(std::uint32_t key_event, std::string_view gauge, FeedClock::time_point now) {
  const KeyBinding* binding = find_key_binding(mapping_.key_bindings, key_event, gauge);
  if (!binding) return false;
  const std::lock_guard lock(mutex_);
  WriteOutcome write = writes_.start(*binding);
  if (!connected_) {
    writes_.fail(std::move(write), "not connected to FlightGear" + (problem_.empty() ? "" : ": " + problem_));
    return true;
  }
  // A pending write's value comes first, so quick repeated presses build on it rather than on the
  // last reported value.
  std::optional<PropertyValue> before = writes_.waiting_value(binding->property);
  if (!before) before = table_.value_of(binding->property);
  auto value = bound_value(*binding, before);
  if (std::string* problem = std::get_if<std::string>(&value)) {
    writes_.fail(std::move(write), std::move(*problem));
    return true;
  }
  const PropertyValue& written = std::get<PropertyValue>(value);
  // The get makes FlightGear report the value even when it did not change.
  if (!client_.send(set_command(binding->property, written)) ||
      !client_.send(node_command("get", binding->property))) {
    writes_.fail(std::move(write), "the connection to FlightGear ended");
    return true;
  }
  writes_.sent(std::move(write), written, now);
  return true;
}

std::vector<WriteOutcome> WebServerFeed::take_write_outcomes(FeedClock::time_point now) {
  const std::lock_guard lock(mutex_);
  return writes_.take(now);
}

}  // namespace panel_host::feeds
