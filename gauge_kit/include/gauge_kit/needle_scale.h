// A needle's scale from the dial as designed: the angle for each value,
// turned while the module compiles into the pixel points the record holds.
//
//   constinit auto AirspeedScale = needle_scale({.centre = {100, 100}, .radius = 1000}, {
//       {.value = 0.0,   .degrees = -90.0},
//       {.value = 200.0, .degrees = 240.0},
//   });
//   ... .scale = AirspeedScale ...
//
// Angles follow the needle-angle convention of dial_reading.h: degrees
// clockwise from pointing right, the lowest value's angle in (-180, 180], the
// others rising from it (clockwise) or falling (counter-clockwise) as the host
// reads them; a scale the host would read otherwise does not compile.
//
// Each point lies `radius` pixels from the centre (the needle's position),
// rounded to whole pixels, so the host's angle differs from the designed one
// by at most needle_scale_accuracy(radius) degrees: 0.41 at 100 pixels, 0.041
// at 1000. The points need not lie on the gauge: the host reads only their
// direction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "gauge_kit/compile_time_math.h"
#include "gauge_kit/dial_reading.h"
#include "gauge_kit/records.h"

namespace gauge_kit {

// One mark of a dial: the needle points at `degrees` when it shows `value`.
struct ScaleMark {
  double value;
  double degrees;
};

// Where the scale's points lie: about the needle's position (`centre`, gauge
// pixels), `radius` pixels from it.
struct NeedleDial {
  PixelPoint centre;
  double radius = 1000.0;
};

inline constexpr double kLargestScaleRadius = 1.0e6;

// The most a scale point's angle, as the host computes it, differs from the
// designed angle: rounding moves a point by at most half a pixel's diagonal.
constexpr double needle_scale_accuracy(double radius) {
  constexpr double kHalfDiagonal = 0.70710678118654752;
  return compile_time::arc_tangent(kHalfDiagonal / (radius - kHalfDiagonal)) *
         compile_time::kDegreesPerRadian;
}

namespace detail {

constexpr std::int32_t scale_coordinate(std::int32_t centre, double offset) {
  const std::int64_t coordinate = centre + compile_time::round(offset);
  if (coordinate < std::numeric_limits<std::int32_t>::min() ||
      coordinate > std::numeric_limits<std::int32_t>::max())
    throw "needle_scale: a point falls outside 32-bit pixel coordinates";
  return static_cast<std::int32_t>(coordinate);
}

}  // namespace detail

template <std::size_t Marks>
consteval std::array<NonlinearityPoint, Marks> needle_scale(const NeedleDial& dial,
                                                            const ScaleMark (&marks)[Marks]) {
  if (!(dial.radius >= 1.0 && dial.radius <= kLargestScaleRadius))
    throw "needle_scale: the radius must be 1 to 1e6 pixels";
  std::array<NonlinearityPoint, Marks> points{};
  DialStop read[Marks];
  DialStop designed[Marks];
  for (std::size_t i = 0; i < Marks; ++i) {
    const ScaleMark& mark = marks[i];
    if (!(compile_time::abs(mark.value) <= std::numeric_limits<double>::max()))
      throw "needle_scale: every value must be a finite number";
    if (!(compile_time::abs(mark.degrees) <= 1.0e6))
      throw "needle_scale: every angle must be a number of degrees";
    const compile_time::SineCosine direction = compile_time::sine_cosine_degrees(mark.degrees);
    const std::int32_t x = detail::scale_coordinate(dial.centre.x, dial.radius * direction.cosine);
    const std::int32_t y = detail::scale_coordinate(dial.centre.y, dial.radius * direction.sine);
    points[i] = {.x = x, .y = y, .value = mark.value, .angle = 0.0};
    read[i] = {mark.value, direction_degrees(dial.centre, x, y)};
    designed[i] = {mark.value, mark.degrees};
  }
  read_dial(read);
  sort_by_value(designed);
  const double accuracy = needle_scale_accuracy(dial.radius) + 1.0e-9;
  if (compile_time::abs(read[0].angle - designed[0].angle) > accuracy)
    throw "needle_scale: the lowest value's angle must lie in (-180, 180]";
  for (std::size_t i = 1; i < Marks; ++i)
    if (compile_time::abs(read[i].angle - designed[i].angle) > accuracy)
      throw "needle_scale: the host reads these angles otherwise: see gauge_kit/dial_reading.h";
  return points;
}

}  // namespace gauge_kit
