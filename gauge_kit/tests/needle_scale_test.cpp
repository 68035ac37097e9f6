// Needle scales made from designed angles, read back by the host's own dial:
// every value gets its designed angle within the accuracy the kit promises.
#include "gauge_kit/needle_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "runtime/placement.h"

namespace {

using namespace gauge_kit;

// First sweeps -720..720 in steps of 0.37 degrees against the library, within 1e-14. Then it
// requires exact results at each multiple of 90: std::round of the library value gives, at 90
// degrees, sine 1 and cosine 0, where std::cos(pi/2) itself is a tiny nonzero.
TEST(CompileTimeMath, SinesAndCosinesAgreeWithTheLibraryAndAreExactAtRightAngles) {
  for (double degrees = -720.0; degrees <= 720.0; degrees += 0.37) {
    const compile_time::SineCosine value = compile_time::sine_cosine_degrees(degrees);
    const double radians = degrees / compile_time::kDegreesPerRadian;
    EXPECT_NEAR(value.sine, std::sin(radians), 1e-14) << degrees;
    EXPECT_NEAR(value.cosine, std::cos(radians), 1e-14) << degrees;
  }
  for (int quarter = -8; quarter <= 8; ++quarter) {
    const compile_time::SineCosine value = compile_time::sine_cosine_degrees(90.0 * quarter);
    EXPECT_EQ(value.sine, std::round(std::sin(quarter * compile_time::kPi / 2))) << quarter;
    EXPECT_EQ(value.cosine, std::round(std::cos(quarter * compile_time::kPi / 2))) << quarter;
  }
}

// Arguments go y then x, as for std::atan2; the origin is skipped.
TEST(CompileTimeMath, ArcTangentsAgreeWithTheLibrary) {
  for (int y = -40; y <= 40; y += 3)
    for (int x = -40; x <= 40; x += 3) {
      if (x == 0 && y == 0) continue;
      EXPECT_NEAR(compile_time::arc_tangent2(y, x),
                  std::atan2(static_cast<double>(y), static_cast<double>(x)), 1e-14)
          << x << ", " << y;
    }
  // On the negative x axis the result must be exactly kPi, not a value one rounding step off.
  EXPECT_EQ(compile_time::arc_tangent2(0.0, -5.0), compile_time::kPi);
}

// One dial: its centre and radius, the scale points built from the marks, and the marks themselves
// to read back.
struct ScaleCase {
  std::string name;
  NeedleDial dial;
  std::span<const NonlinearityPoint> points;
  std::vector<ScaleMark> marks;  // as designed, in table order
};

// clang-format off
constexpr ScaleMark kFuelMarks[] = {
    {.value = 0.0,  .degrees = 135.0}, {.value = 5.0,  .degrees = 170.0}, {.value = 10.0, .degrees = 205.0},
    {.value = 20.0, .degrees = 270.0}, {.value = 30.0, .degrees = 335.0}, {.value = 40.0, .degrees = 405.0},
};
// Listed 0 ... 20, then -5, -20, as the generated modules list theirs.
constexpr ScaleMark kClimbMarks[] = {
    {.value = 0.0,  .degrees = 180.0}, {.value = 5.0,   .degrees = 225.0}, {.value = 20.0, .degrees = 340.0},
    {.value = -5.0, .degrees = 135.0}, {.value = -20.0, .degrees = 20.0},
};
// The angles fall as the value rises: 90, 0 and -90 for 0, 50 and 100.
constexpr ScaleMark kCounterClockwiseMarks[] = {
    {.value = 0.0, .degrees = 90.0}, {.value = 50.0, .degrees = 0.0}, {.value = 100.0, .degrees = -90.0},
};
// Almost a full turn clockwise, from straight up.
constexpr ScaleMark kFullCircleMarks[] = {
    {.value = 0.0, .degrees = -90.0}, {.value = 999.0, .degrees = 269.64},
};
// The lowest value sits at -179.9, just above -180, and no angle is a whole degree.
constexpr ScaleMark kOddAngleMarks[] = {
    {.value = -3.0, .degrees = -179.9}, {.value = 1.0, .degrees = -12.345}, {.value = 7.0, .degrees = 173.21},
};
// clang-format on

constexpr NeedleDial kCentred = {.centre = {.x = 100, .y = 100}, .radius = 1000};
// A radius of 70 gives the loosest accuracy of these dials, since the allowance shrinks as the
// radius grows.
constexpr NeedleDial kOnTheFace = {.centre = {.x = 100, .y = 100}, .radius = 70};
constexpr NeedleDial kFarCentre = {.centre = {.x = -40, .y = 7000}, .radius = 250};
constexpr NeedleDial kLongRadius = {.centre = {.x = 3, .y = 5}, .radius = 100000};
// Each scale is built in constant evaluation, so needle_scale and the compile_time maths it calls
// must be usable there.
constexpr auto kFuel = needle_scale(kCentred, kFuelMarks);
constexpr auto kFuelOnTheFace = needle_scale(kOnTheFace, kFuelMarks);
constexpr auto kClimb = needle_scale(kCentred, kClimbMarks);
constexpr auto kCounterClockwise = needle_scale(kFarCentre, kCounterClockwiseMarks);
constexpr auto kFullCircle = needle_scale(kCentred, kFullCircleMarks);
constexpr auto kOddAngles = needle_scale(kLongRadius, kOddAngleMarks);

// Copies each marks table into a vector so that each case owns its marks; the points stay spans
// over the constexpr scales.
std::vector<ScaleCase> scale_cases() {
  const auto marks = [](std::span<const ScaleMark> list) {
    return std::vector<ScaleMark>(list.begin(), list.end());
  };
  return {
      {"fuel_gauge", kCentred, kFuel, marks(kFuelMarks)},
      {"fuel_gauge_on_its_face", kOnTheFace, kFuelOnTheFace, marks(kFuelMarks)},
      {"listed_out_of_order", kCentred, kClimb, marks(kClimbMarks)},
      {"counter_clockwise", kFarCentre, kCounterClockwise, marks(kCounterClockwiseMarks)},
      {"full_circle", kCentred, kFullCircle, marks(kFullCircleMarks)},
      {"odd_angles_far_out", kLongRadius, kOddAngles, marks(kOddAngleMarks)},
  };
}

class NeedleScale : public testing::TestWithParam<ScaleCase> {};

// The host dial is given a pointer into a vector of the test's own. Each mark must read back
// within the radius's accuracy. Each point must keep its value and a zero angle, and lie within
// 0.71 pixels of the circle: just over half a pixel's diagonal (0.7071), which rounding both
// coordinates can cost.
TEST_P(NeedleScale, TheHostReadsTheDesignedAnglesWithinTheKitsAccuracy) {
  const ScaleCase& c = GetParam();
  const double accuracy = needle_scale_accuracy(c.dial.radius);
  std::vector<NonlinearityPoint> points(c.points.begin(), c.points.end());
  const panel_host::Dial dial(points.data(), static_cast<std::uint32_t>(points.size()), c.dial.centre);
  ASSERT_EQ(dial.stops().size(), c.marks.size());
  for (const ScaleMark& mark : c.marks) {
    EXPECT_NEAR(dial.angle_for(mark.value), mark.degrees, accuracy) << "value " << mark.value;
    // The same points as the marks, in the same order, where the host writes the angles.
    const std::size_t at = static_cast<std::size_t>(&mark - c.marks.data());
    EXPECT_EQ(points[at].value, mark.value);
    EXPECT_EQ(points[at].angle, 0.0);
    EXPECT_NEAR(std::hypot(points[at].x - c.dial.centre.x, points[at].y - c.dial.centre.y), c.dial.radius,
                0.71);
  }
}

// Names each instance after its case, so these names may use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dials, NeedleScale, testing::ValuesIn(scale_cases()),
                         [](const testing::TestParamInfo<ScaleCase>& param) { return param.param.name; });

// At radius 100 the allowance is about 0.41 degrees and at 1000 about 0.041, so it shrinks roughly
// in proportion to the radius.
TEST(NeedleScaleAccuracy, IsHalfAPixelsDiagonalSeenFromTheCentre) {
  EXPECT_NEAR(needle_scale_accuracy(100.0), 0.4080, 1e-4);
  EXPECT_NEAR(needle_scale_accuracy(1000.0), 0.04054, 1e-5);
}

}  // namespace
