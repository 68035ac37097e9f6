// A stand-in for FlightGear's web server (its /PropertyListener websocket),
// made from a real recorded session (examples/flightgear/httpd-session.jsonl):
// what FlightGear sent there, frame by frame and message for message, is its
// simulation, played again in time. It behaves as FlightGear 2020.3 was seen
// to: updates only for subscribed paths whose value changed, one message
// each, in subscription order; `get` answered at once; `set` taken without a
// reply and echoed at the next frame to subscribers; a path subscribed
// before in the same FlightGear session silent until it changes; malformed
// commands ignored. And it can misbehave: quit, close, never answer, fall
// silent, send junk.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panel_host::feeds::testing {

// One property as FlightGear describes it in its messages.
struct FakeProperty {
  std::string name;
  std::string type;   // double, int, long, bool, string; "-": no value
  std::string value;  // the JSON text of the value
};

struct FakeFlightGearOptions {
  enum class Mode {
    fresh,           // a new FlightGear session: a first subscriber gets the value at the next frame
    watched_before,  // every path was watched before in this session: nothing until it changes
    never_answers,   // takes TCP connections and says nothing
    silent,          // upgrades, then sends nothing at all
  };
  Mode mode = Mode::fresh;
  // Recorded seconds played per second.
  double speed = 1.0;
  // Pauses after this many frames: /sim/freeze/master turns true and, as
  // FlightGear paces updates by simulation time, nothing more is sent but
  // answers to `get`.
  std::optional<int> pause_after_frames{};
  // Closes each connection (a close frame, "going away") after this many frames.
  std::optional<int> close_after_frames{};
  // Sent on each new connection before anything else.
  std::vector<std::string> junk{};
  // Properties beyond the recorded ones (path as FlightGear writes it back).
  std::map<std::string, FakeProperty> extra{};
  // Paths whose value a `set` does not change (as one the flight model writes each frame).
  std::vector<std::string> read_only{};
};

class FakeFlightGear {
 public:
  explicit FakeFlightGear(FakeFlightGearOptions options = {});
  ~FakeFlightGear();
  FakeFlightGear(const FakeFlightGear&) = delete;
  FakeFlightGear& operator=(const FakeFlightGear&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:PORT"
  std::string address() const;

  // FlightGear quits: every connection dropped, the port closed.
  void stop();
  // ... and starts again on the same port, a new session.
  void start();

  // Every message clients sent, in order.
  std::vector<std::string> received() const;
  // TCP connections taken, and websocket connections opened.
  int accepted() const;
  int opened() const;
  // The value text of a property now, as a `get` would report it.
  std::optional<std::string> value_of(const std::string& path) const;

  // The recorded update messages (FlightGear to client) in order.
  static const std::vector<std::string>& recorded_updates();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace panel_host::feeds::testing
