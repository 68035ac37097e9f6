// What a front end asks of a session: one typed command each, carried out by
// Session::apply. The script language parses its lines into these; serve
// makes them from HTTP requests; a feed or a replay from its records.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace panel_host::command {

struct SetVariable {
  std::uint32_t id = 0;
  double value = 0;
};

// Update passes, each followed by a draw when `draw`; then the state of the
// current instance is reported.
struct Update {
  std::int64_t passes = 1;
  bool draw = false;
};

struct Draw {};

// The state of the current instance, or of every instance.
struct ReportState {
  bool all = false;
};

// Advances the clock, running one frame per 1/rate seconds.
struct Wait {
  double seconds = 0;
};

// One frame now, without moving the clock.
struct Frame {};

// The left button pressed at a gauge pixel of `instance` (the current one
// when not given) and held for `ticks` repeat ticks: a repeating region acts
// each tick, any other once. A point outside the gauge's own pixels is an
// error.
struct Press {
  std::optional<int> instance = std::nullopt;
  int x = 0;
  int y = 0;
  int ticks = 1;
};

// What is under the pointer (a gauge pixel, as for Press): the cursor and
// the tooltip.
struct Hover {
  std::optional<int> instance = std::nullopt;
  int x = 0;
  int y = 0;
};

// A version 800 gauge's service callback, on the current instance.
struct Service {
  std::uint32_t id = 0;
};

struct NewInstance {};

struct Use {
  int instance = 0;
};

struct Kill {};

// Every module unloaded and loaded afresh.
struct Reload {};

// What the GaugeSound library has seen.
struct ReportSound {};

struct Fail {
  std::int32_t key = 0;
};

struct Repair {
  std::int32_t key = 0;
};

struct Night {
  bool on = false;
};

}  // namespace panel_host::command

namespace panel_host {

using Command = std::variant<command::SetVariable, command::Update, command::Draw, command::ReportState,
                             command::Wait, command::Frame, command::Press, command::Hover, command::Service,
                             command::NewInstance, command::Use, command::Kill, command::Reload,
                             command::ReportSound, command::Fail, command::Repair, command::Night>;

}  // namespace panel_host
