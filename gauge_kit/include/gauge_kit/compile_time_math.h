// Arithmetic for constant expressions, where <cmath> is not available: what
// the kit's headers compute while a module compiles (needle scales). Sines and
// cosines are exact at multiples of 90 degrees and otherwise within a few
// units in the last place of a double, as are arc tangents.
#pragma once

#include <cstdint>

namespace gauge_kit::compile_time {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kSqrt3 = 1.73205080756887729353;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

// The largest whole number not above x, for |x| < 2^62.
constexpr double floor(double x) {
  const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
  return whole > x ? whole - 1.0 : whole;
}

// x to the nearest whole number, halves away from zero, for |x| < 2^62.
constexpr std::int64_t round(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);  // exact
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

constexpr double abs(double x) {
  return x < 0.0 ? -x : x;
}

struct SineCosine {
  double sine;
  double cosine;
};

// Both by their series, for |x| <= pi/4 (radians).
constexpr SineCosine sine_cosine_near_zero(double x) {
  const double square = x * x;
  double sine = x;
  double cosine = 1.0;
  double sine_term = x;
  double cosine_term = 1.0;
  for (int n = 1; n <= 12; ++n) {
    sine_term *= -square / ((2.0 * n) * (2.0 * n + 1.0));
    cosine_term *= -square / ((2.0 * n - 1.0) * (2.0 * n));
    sine += sine_term;
    cosine += cosine_term;
  }
  return {sine, cosine};
}

// The sine and cosine of an angle in degrees, |degrees| < 2^52.
constexpr SineCosine sine_cosine_degrees(double degrees) {
  double turn = degrees - 360.0 * floor(degrees / 360.0);  // [0, 360]
  if (turn >= 360.0) turn -= 360.0;
  const int quadrant = static_cast<int>(turn / 90.0);
  const double within = turn - 90.0 * quadrant;  // about [0, 90)
  SineCosine first = {0.0, 1.0};
  if (within <= 45.0) {
    first = sine_cosine_near_zero(within / kDegreesPerRadian);
  } else {
    const SineCosine rest = sine_cosine_near_zero((90.0 - within) / kDegreesPerRadian);
    first = {rest.cosine, rest.sine};
  }
  switch (quadrant) {
    case 1:
      return {first.cosine, -first.sine};
    case 2:
      return {-first.sine, -first.cosine};
    case 3:
      return {-first.cosine, first.sine};
    default:
      return first;
  }
}

// By its series, for |x| <= 2 - sqrt(3), tan(pi/12).
constexpr double arc_tangent_near_zero(double x) {
  const double square = x * x;
  double power = x;
  double sum = x;
  for (int n = 1; n <= 16; ++n) {
    power *= -square;
    sum += power / (2.0 * n + 1.0);
  }
  return sum;
}

constexpr double arc_tangent(double x) {
  if (x < 0.0) return -arc_tangent(-x);
  if (x > 1.0) return kPi / 2.0 - arc_tangent(1.0 / x);
  // atan(x) = pi/6 + atan(tan(atan(x) - pi/6)) brings x down below tan(pi/12).
  if (x > 2.0 - kSqrt3) return kPi / 6.0 + arc_tangent_near_zero((kSqrt3 * x - 1.0) / (kSqrt3 + x));
  return arc_tangent_near_zero(x);
}

// As std::atan2 for y not -0: in (-pi, pi], pi for y = 0 and x < 0.
constexpr double arc_tangent2(double y, double x) {
  if (x > 0.0) return arc_tangent(y / x);
  if (x < 0.0) return y < 0.0 ? arc_tangent(y / x) - kPi : arc_tangent(y / x) + kPi;
  return y > 0.0 ? kPi / 2.0 : (y < 0.0 ? -kPi / 2.0 : 0.0);
}

}  // namespace gauge_kit::compile_time
