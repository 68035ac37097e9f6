// The needle-angle convention: how a needle's scale is read into angles.
// Angles are degrees clockwise from pointing right (y grows downwards). A
// scale point's angle is the direction from the needle's position to the
// point, in (-180, 180]. The points are then taken in ascending value (equal
// values keep their order); the lowest keeps its direction and each next one
// follows from the one before by the clockwise turn between them, unless the
// turns add up to more than a full turn: then the dial runs counter-clockwise
// and each follows by the counter-clockwise turn. So a clockwise dial's angles
// rise from the lowest value's angle by less than 360 degrees in all.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <type_traits>

#include "gauge_kit/compile_time_math.h"
#include "gauge_kit/records.h"

namespace gauge_kit {

// A scale point as read: its value and its angle.
struct DialStop {
  double value;
  double angle;
};

// The direction from `from` to the point (x, y), in (-180, 180]: while a
// module compiles by the kit's own arithmetic, in the host by std::atan2.
constexpr double direction_degrees(PixelPoint from, double x, double y) {
  const double dx = x - static_cast<double>(from.x);
  const double dy = y - static_cast<double>(from.y);
  if (std::is_constant_evaluated())
    return compile_time::arc_tangent2(dy, dx) * compile_time::kDegreesPerRadian;
  return std::atan2(dy, dx) * 180.0 / compile_time::kPi;
}

// The turn from `from` to `to` going clockwise, in [0, 360).
constexpr double clockwise_turn(double from, double to) {
  const double turn = to - from;
  const double reduced = turn - 360.0 * compile_time::floor(turn / 360.0);
  return reduced >= 360.0 ? reduced - 360.0 : reduced;
}

// Orders the stops by value, equal values keeping their order.
constexpr void sort_by_value(std::span<DialStop> stops) {
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const DialStop moving = stops[i];
    std::size_t at = i;
    for (; at > 0 && moving.value < stops[at - 1].value; --at) stops[at] = stops[at - 1];
    stops[at] = moving;
  }
}

// Reads stops that hold each point's direction (in table order) into the
// dial's angles, in ascending value, by the convention above.
constexpr void read_dial(std::span<DialStop> stops) {
  sort_by_value(stops);
  double clockwise = 0.0;
  for (std::size_t i = 1; i < stops.size(); ++i)
    clockwise += clockwise_turn(stops[i - 1].angle, stops[i].angle);
  const bool counter_clockwise = clockwise > 360.0;
  double previous = stops.empty() ? 0.0 : stops[0].angle;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const double here = stops[i].angle;
    const double turn = counter_clockwise ? -clockwise_turn(here, previous) : clockwise_turn(previous, here);
    stops[i].angle = stops[i - 1].angle + turn;
    previous = here;
  }
}

}  // namespace gauge_kit
