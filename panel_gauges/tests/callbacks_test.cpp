// The module's stateless element callbacks, driven through the records as
// the host drives them: edge cases of each instrument plus NaN, both
// infinities and +-1e300 for every callback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "gauge_tree.h"

namespace {

using corvel1_test::Axis;

// Quiet NaN and infinity, fed in to show how each callback treats values that are not ordinary
// numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Same number, NaN matching NaN, finite values to a relative 1e-9.
testing::AssertionResult same_number(double actual, double expected) {
  if (std::isnan(expected)) {
    if (std::isnan(actual)) return testing::AssertionSuccess();
  } else if (std::isinf(expected) || expected == 0.0) {
    // Infinite and zero expectations need exact equality, since a relative bound there would allow
    // nothing or everything; == also lets -0.0 match 0.0.
    if (actual == expected) return testing::AssertionSuccess();
  } else if (std::fabs(actual - expected) <= 1e-9 * std::fabs(expected)) {
    // For an expected 2.54, this accepts anything within 2.54e-9.
    return testing::AssertionSuccess();
  }
  // Reached whenever a branch's check fails, including a non-NaN result where NaN was expected.
  return testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// One callback call: the gauge by name, the element's index, the axis the input goes to, and the
// number expected back.
struct CallbackCase {
  const char* gauge;
  int element;  // in drawing order
  Axis axis;
  double input;
  double expected;
};

// gtest prints each parameter with this on failure; the axis shows as its integer value.
void PrintTo(const CallbackCase& c, std::ostream* out) {
  *out << c.gauge << " element " << c.element << " axis " << static_cast<int>(c.axis) << " input " << c.input;
}

class ElementCallbacks : public testing::TestWithParam<CallbackCase> {};

// Looks up the element as the host would reach it; .at throws on an index past the gauge's
// elements rather than reading beyond them.
TEST_P(ElementCallbacks, ReturnTheInstrumentsNumber) {
  const CallbackCase& c = GetParam();
  auto& element = *corvel1_test::drawing_order(corvel1_test::gauge_named(c.gauge)).at(c.element);
  EXPECT_TRUE(same_number(corvel1_test::update_element(element, c.axis, c.input).value, c.expected));
}

// The cases expect 360 minus the heading inside 0..360 (0 gives 360, 90 gives 270), and 0 for
// anything outside, infinities included. NaN passes through unchanged, and the Y axis gives 1
// whatever the input.
constexpr int kCompassCard = 1;
INSTANTIATE_TEST_SUITE_P(MagneticCompass, ElementCallbacks,
                         testing::ValuesIn<CallbackCase>({
                             {"WiskeyBmp", kCompassCard, Axis::X, 0.0, 360.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, 360.0, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, 90.0, 270.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, -0.5, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, 360.5, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, kNaN, kNaN},
                             {"WiskeyBmp", kCompassCard, Axis::X, kInf, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, -kInf, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, 1e300, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::X, -1e300, 0.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, 0.0, 1.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, kNaN, 1.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, kInf, 1.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, -kInf, 1.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, 1e300, 1.0},
                             {"WiskeyBmp", kCompassCard, Axis::Y, -1e300, 1.0},
                         }));

// The ball is drawn before its child, the needle. The needle cases check the ±900 clamp and the
// ball cases the -0.02 x |slip| height, which has no bound: infinity gives -infinity, and 1e300
// gives -2e298.
constexpr int kTurnBall = 1;
constexpr int kTurnNeedle = 2;
INSTANTIATE_TEST_SUITE_P(TurnCoordinator, ElementCallbacks,
                         testing::ValuesIn<CallbackCase>({
                             {"Turn", kTurnNeedle, Axis::Only, 0.0, 0.0},
                             {"Turn", kTurnNeedle, Axis::Only, 900.0, 900.0},
                             {"Turn", kTurnNeedle, Axis::Only, 900.1, 900.0},
                             {"Turn", kTurnNeedle, Axis::Only, -900.0, -900.0},
                             {"Turn", kTurnNeedle, Axis::Only, -900.5, -900.0},
                             {"Turn", kTurnNeedle, Axis::Only, kNaN, kNaN},
                             {"Turn", kTurnNeedle, Axis::Only, kInf, 900.0},
                             {"Turn", kTurnNeedle, Axis::Only, -kInf, -900.0},
                             {"Turn", kTurnNeedle, Axis::Only, 1e300, 900.0},
                             {"Turn", kTurnNeedle, Axis::Only, -1e300, -900.0},
                             {"Turn", kTurnBall, Axis::Y, 0.0, 0.0},
                             {"Turn", kTurnBall, Axis::Y, 100.0, -2.0},
                             {"Turn", kTurnBall, Axis::Y, 127.0, -2.54},
                             {"Turn", kTurnBall, Axis::Y, -127.0, -2.54},
                             {"Turn", kTurnBall, Axis::Y, kNaN, kNaN},
                             {"Turn", kTurnBall, Axis::Y, kInf, -kInf},
                             {"Turn", kTurnBall, Axis::Y, -kInf, -kInf},
                             {"Turn", kTurnBall, Axis::Y, 1e300, -2e298},
                             {"Turn", kTurnBall, Axis::Y, -1e300, -2e298},
                         }));

// Drawing order puts the setting window at 2, between the disc and the pointers. At 12345.6 ft the
// pointers read 345, 234 and 123; at 1000 ft the long pointer is back at 0 while the short one
// reads 100.
constexpr int kDisc = 1;
constexpr int kShortPointer = 3;
constexpr int kLongPointer = 4;
INSTANTIATE_TEST_SUITE_P(AltimeterPointers, ElementCallbacks,
                         testing::ValuesIn<CallbackCase>({
                             {"Altimetro", kLongPointer, Axis::Only, 12345.6, 345.0},
                             {"Altimetro", kShortPointer, Axis::Only, 12345.6, 234.0},
                             {"Altimetro", kDisc, Axis::Only, 12345.6, 123.0},
                             {"Altimetro", kLongPointer, Axis::Only, 999.9, 999.0},
                             {"Altimetro", kShortPointer, Axis::Only, 999.9, 99.0},
                             {"Altimetro", kDisc, Axis::Only, 999.9, 9.0},
                             {"Altimetro", kLongPointer, Axis::Only, 1000.0, 0.0},
                             {"Altimetro", kShortPointer, Axis::Only, 1000.0, 100.0},
                             {"Altimetro", kLongPointer, Axis::Only, -250.7, -250.0},
                             {"Altimetro", kShortPointer, Axis::Only, -250.7, -25.0},
                             {"Altimetro", kDisc, Axis::Only, -250.7, -2.0},
                             {"Altimetro", kDisc, Axis::Only, 99900.0, 999.0},
                             {"Altimetro", kDisc, Axis::Only, 100000.0, 1000.0},
                             {"Altimetro", kLongPointer, Axis::Only, kNaN, 0.0},
                             {"Altimetro", kShortPointer, Axis::Only, kNaN, 0.0},
                             {"Altimetro", kDisc, Axis::Only, kNaN, 0.0},
                             // Beyond the 32-bit range the altitude holds at its ends,
                             // 2147483647 and -2147483648 feet.
                             {"Altimetro", kLongPointer, Axis::Only, kInf, 647.0},
                             {"Altimetro", kShortPointer, Axis::Only, kInf, 364.0},
                             {"Altimetro", kDisc, Axis::Only, kInf, 21474836.0},
                             {"Altimetro", kLongPointer, Axis::Only, -kInf, -648.0},
                             {"Altimetro", kShortPointer, Axis::Only, -kInf, -364.0},
                             {"Altimetro", kDisc, Axis::Only, -kInf, -21474836.0},
                             {"Altimetro", kLongPointer, Axis::Only, 1e300, 647.0},
                             {"Altimetro", kShortPointer, Axis::Only, 1e300, 364.0},
                             {"Altimetro", kDisc, Axis::Only, 1e300, 21474836.0},
                             {"Altimetro", kLongPointer, Axis::Only, -1e300, -648.0},
                             {"Altimetro", kShortPointer, Axis::Only, -1e300, -364.0},
                             {"Altimetro", kDisc, Axis::Only, -1e300, -21474836.0},
                         }));

// Both needles shift the bearing by -90 degrees with no wrapping: 0 gives -90 and 359 gives 269.
// NaN and the infinities pass through, and 1e300 - 90 rounds back to 1e300.
constexpr int kRadioNeedle = 1;
constexpr int kCardNeedle = 2;
INSTANTIATE_TEST_SUITE_P(CompassNeedles, ElementCallbacks,
                         testing::ValuesIn<CallbackCase>({
                             {"RadioCompass", kRadioNeedle, Axis::Only, 0.0, -90.0},
                             {"RadioCompass", kRadioNeedle, Axis::Only, 90.0, 0.0},
                             {"RadioCompass", kRadioNeedle, Axis::Only, 270.0, 180.0},
                             {"RadioCompass", kRadioNeedle, Axis::Only, 359.0, 269.0},
                             {"RadioCompass", kRadioNeedle, Axis::Only, kNaN, kNaN},
                             {"RadioCompass", kRadioNeedle, Axis::Only, kInf, kInf},
                             {"RadioCompass", kRadioNeedle, Axis::Only, -kInf, -kInf},
                             {"RadioCompass", kRadioNeedle, Axis::Only, 1e300, 1e300},
                             {"RadioCompass", kRadioNeedle, Axis::Only, -1e300, -1e300},
                             {"CompassNop", kCardNeedle, Axis::Only, 0.0, -90.0},
                             {"CompassNop", kCardNeedle, Axis::Only, 90.0, 0.0},
                             {"CompassNop", kCardNeedle, Axis::Only, 359.0, 269.0},
                             {"CompassNop", kCardNeedle, Axis::Only, kNaN, kNaN},
                             {"CompassNop", kCardNeedle, Axis::Only, kInf, kInf},
                             {"CompassNop", kCardNeedle, Axis::Only, -kInf, -kInf},
                             {"CompassNop", kCardNeedle, Axis::Only, 1e300, 1e300},
                             {"CompassNop", kCardNeedle, Axis::Only, -1e300, -1e300},
                         }));

// The hour meter's six drums for one time in seconds.
struct DrumCase {
  double seconds;
  double drums[6];  // thousands, hundreds, tens, units, tenths, hundredths
};

// Prints only the time, the one input of a drum case.
void PrintTo(const DrumCase& c, std::ostream* out) { *out << c.seconds << " s"; }

class HourMeterDrums : public testing::TestWithParam<DrumCase> {};

// Element 0 of the hour meter is not a drum; drums 1 to 6 all take the time in seconds on the Y
// axis.
TEST_P(HourMeterDrums, ShowTheHours) {
  const DrumCase& c = GetParam();
  const auto elements = corvel1_test::drawing_order(corvel1_test::gauge_named("Hobb"));
  // Stops the test before elements[drum + 1] could index past a gauge with fewer elements.
  ASSERT_EQ(elements.size(), 7u);
  for (int drum = 0; drum < 6; ++drum) {
    // Labels any failure with the drum it came from.
    SCOPED_TRACE("drum " + std::to_string(drum));
    EXPECT_TRUE(same_number(corvel1_test::update_element(*elements[drum + 1], Axis::Y, c.seconds).value,
                            c.drums[drum]));
  }
}

// Seconds per hour, the unit the drum cases are built from.
constexpr double kHour = 3600.0;
// Worked: 444600 s is 123.5 h, so the whole-hour drums read 0, 1, 2, 3. The half hour gives tenths
// 0.5 x 100 = 50, and the cases expect hundredths of 0.5 x 1000 = 500 less its whole hundreds, 0.
// For 3599 s, 0.99972 h gives 99.972 and 999.72 less 900, 99.72. 36000000 s is 10000 h, so the
// thousands drum reads 10.
INSTANTIATE_TEST_SUITE_P(
    HourMeter, HourMeterDrums,
    testing::ValuesIn<DrumCase>({
        {0.0, {0, 0, 0, 0, 0.0, 0.0}},
        {444600.0, {0, 1, 2, 3, 50.0, 0.0}},
        {120 * kHour, {0, 1, 2, 0, 0.0, 0.0}},
        {700 * kHour, {0, 7, 0, 0, 0.0, 0.0}},
        {1400 * kHour, {1, 4, 0, 0, 0.0, 0.0}},
        {3599.0, {0, 0, 0, 0, 99.97222222222222, 99.72222222222222}},
        {36000000.0, {10, 0, 0, 0, 0.0, 0.0}},
        {-444600.0, {0, -1, -2, -3, -50.0, 0.0}},
        {kNaN, {0, 0, 0, 0, kNaN, kNaN}},
        // Beyond the 32-bit range the whole hours hold at 2147483647 and
        // -2147483648; the rolling drums get the remaining distance.
        {kInf, {2147483, 6, 4, 7, kInf, kInf}},
        {-kInf, {-2147483, -6, -4, -8, -kInf, -kInf}},
        {1e300, {2147483, 6, 4, 7, 1e300 / kHour * 100, 1e300 / kHour * 1000}},
        {-1e300, {-2147483, -6, -4, -8, -1e300 / kHour * 100, -1e300 / kHour * 1000}},
    }));

// The altimeter's setting window.
struct SettingCase {
  // The setting fed to the window and the text it must show.
  double setting;
  const char* text;
};

void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.setting; }

class AltimeterSettingWindow : public testing::TestWithParam<SettingCase> {};

// The window is element 2 in drawing order; the result carries both the text written and the
// number returned, which must equal the setting, NaN included.
TEST_P(AltimeterSettingWindow, ShowsFiveCharactersAndReturnsTheSetting) {
  const SettingCase& c = GetParam();
  auto& window = *corvel1_test::drawing_order(corvel1_test::gauge_named("Altimetro")).at(2);
  const auto result = corvel1_test::update_element(window, Axis::Only, c.setting);
  EXPECT_EQ(result.text, c.text);
  EXPECT_TRUE(same_number(result.value, c.setting));
}

// Worked: 29.925 is 2992.5 hundredths, truncated to 2992, shown as "29.92"; 4294967296.5 is far
// past 100 and shows the dashes.
INSTANTIATE_TEST_SUITE_P(Altimeter, AltimeterSettingWindow,
                         testing::ValuesIn<SettingCase>({
                             {29.925, "29.92"},
                             {30.0, "30.00"},
                             {9.5, " 9.50"},
                             {0.0, " 0.00"},
                             {-0.0, " 0.00"},
                             // Just below 0 the hundredths truncate to none, as for -0.0.
                             {-0.005, " 0.00"},
                             {-0.00999999, " 0.00"},
                             {-1e-300, " 0.00"},
                             {99.999, "99.99"},
                             {99.99999999999999, "99.99"},
                             // Settings stored just below their last digit keep it.
                             {29.95, "29.95"},
                             {29.29, "29.29"},
                             {28.86, "28.86"},
                             {100.0, "--.--"},
                             {-0.01, "--.--"},
                             {-250.7, "--.--"},
                             {4294967296.5, "--.--"},
                             {kNaN, "--.--"},
                             {kInf, "--.--"},
                             {-kInf, "--.--"},
                             {1e300, "--.--"},
                             {-1e300, "--.--"},
                         }));

}  // namespace
