// What a session reports: one typed event each, handed to an EventSink.
// Each has one JSON writer (event_json.h), which every front end uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/json_text.h"
#include "gauge_kit/records.h"
#include "runtime/host.h"

namespace panel_host::event {

// What the host shows of one element: its numbers and where it draws it.
struct ElementState {
  gauge_kit::ElementKind kind = gauge_kit::ElementKind::StaticImage;
  double values[3] = {0, 0, 0};  // value, or x / y / angle for the kinds with several axes
  std::uint32_t image_flags = 0;
  std::string text = {};  // strings
  int picture = 0;        // icons
  double angle = 0;       // needles and sprites
  double offset_x = 0;    // sliders and moving images
  double offset_y = 0;

  // Numbers compare bit for bit, so that a NaN equals itself.
  bool operator==(const ElementState& other) const;
};

// "update": the state of an instance's elements; a placeholder has none.
struct InstanceState {
  int instance = 0;
  std::vector<ElementState> elements = {};
};

// "click": what a press (or a hold) did.
struct Click {
  std::optional<int> instance = std::nullopt;  // named on a panel, or when the press named it
  int x = 0;
  int y = 0;
  std::optional<int> rect = std::nullopt;  // the mouse region that took it
  std::int32_t cursor = -1;
  std::vector<KeyEvent> key_events = {};
  int callbacks = 0;
};

// "hover": what is under the pointer.
struct Hover {
  std::optional<int> instance = std::nullopt;
  int x = 0;
  int y = 0;
  std::int32_t cursor = -1;
  std::uint32_t tooltip_id = 0;
  std::optional<std::string> tooltip_text = std::nullopt;
};

// "service": a gauge's service callback was called.
struct Service {
  std::uint32_t id = 0;
};

// "instance": a new instance was made current.
struct NewInstance {
  int instance = 0;
};

// "sound": what the GaugeSound library has seen.
struct Sound {
  bool resident = false;
  int loads = 0;
  int unloads = 0;
  int terminate_calls = 0;
};

// "fault": a call into a gauge's module crashed, threw or did not return in
// time; the module is called no more.
struct Fault {
  std::string module = {};                    // the module's file name without its extension
  std::string gauge = {};                     // empty for the module's own routines
  int instance = 0;                           // 0 for the module's own routines
  std::string callback = {};                  // "needle", "update", "service", "mouse", "module init", ...
  std::optional<int> element = std::nullopt;  // the element of an element callback
  std::optional<int> rect = std::nullopt;     // the mouse rectangle of a mouse callback
  std::optional<int> service = std::nullopt;  // the service id of a service callback
  std::string fault = {};                     // "crashed", "threw", "timed_out"
  std::string detail = {};                    // "SIGSEGV", "std::runtime_error: MESSAGE", "10 s"
  std::string message = {};                   // the whole sentence: "gauge M!G (instance K) crashed in ..."
  std::optional<int> line = std::nullopt;     // the script line being carried out
};

// "expect": an expectation of a script and how it came out.
struct Expectation {
  int line = 0;
  bool passed = false;
  Json expected = nullptr;
  Json actual = nullptr;
};

}  // namespace panel_host::event

namespace panel_host {

using SessionEvent = std::variant<event::InstanceState, event::Click, event::Hover, event::Service,
                                  event::NewInstance, event::Sound, event::Expectation, event::Fault>;

// Where a session's events go.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void on(const SessionEvent& event) = 0;
};

// Drops every event.
class NoEvents : public EventSink {
 public:
  void on(const SessionEvent&) override {}
};

// Keeps every event.
class CollectedEvents : public EventSink {
 public:
  void on(const SessionEvent& event) override { events.push_back(event); }
  std::vector<SessionEvent> events;
};

// The event of a fault.
event::Fault fault_event(const GaugeFault& fault);

// The state of `instance`'s elements into `elements` (which keeps its
// capacity, so that a front end asking every frame allocates nothing).
void take_element_states(const GaugeInstance& instance, std::vector<event::ElementState>& elements);

}  // namespace panel_host
