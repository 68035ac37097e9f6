// "FuelGauge": a fuel quantity gauge, the example of docs/writing-a-gauge.md.
// A needle on a calibration table and a read-out show the fuel in gallons, a
// lamp lights below 5 gallons or while its test button is latched, and a
// two-half knob asks the simulator to select the left or the right tank.
//
// The lines between "[doc:...]" and "[/doc]" markers are quoted in the guide;
// a test checks that every excerpt there is still found here.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "gauge_kit/authoring.h"

namespace {

using namespace gauge_kit;

extern GaugeHeader FuelGauge;

// [doc:callbacks]
// The host variable holds the fuel's weight in pounds; the gauge shows US
// gallons of 6 pounds each.
constexpr double kPoundsPerGallon = 6.0;
constexpr double kLowFuelGallons = 5.0;

// Module-level state: one copy per loaded module, shared by every instance.
bool FuelLampTest = false;

double gallons_of(const HostVariable& source) {
  return source.value / kPoundsPerGallon;
}

// Needle: the number to look up on FuelScale. Clamps test the upper bound
// first, then the lower one.
double GAUGE_CALL FuelNeedleCallback(ElementHeader* element) {
  const double gallons = gallons_of(element_as<NeedleElement>(element).source);
  return std::max(std::min(gallons, 40.0), 0.0);
}

// Read-out: writes the text into the buffer the host owns, at most
// char_count characters with the terminating NUL.
double GAUGE_CALL FuelReadoutCallback(ElementHeader* element) {
  StringElement& string = element_as<StringElement>(element);
  const double gallons = gallons_of(string.sources[0]);
  std::snprintf(string.text, string.char_count, "%.0f", gallons);
  return gallons;
}

// Lamp: the icon's picture, 0 (bitmap id) or 1 (bitmap id + 1).
double GAUGE_CALL FuelLampCallback(ElementHeader* element) {
  const double gallons = gallons_of(element_as<IconElement>(element).source);
  return FuelLampTest || gallons < kLowFuelGallons ? 1.0 : 0.0;
}

// The test button latches the lamp on and off. Mouse callbacks return 0.
std::int32_t GAUGE_CALL FuelLampTestCallback(PixelPoint*, std::uint32_t) {
  FuelLampTest = !FuelLampTest;
  return 0;
}
// [/doc]

// [doc:needle]
// The dial as the face is drawn: the needle's angle for each number, in
// degrees clockwise from pointing right. The kit turns each into a point 1000
// pixels from the dial's centre, where the host reads it back within 0.05
// degrees.
constexpr PixelPoint kDialCentre = {.x = 100, .y = 100};

// clang-format off
constinit auto FuelScale = needle_scale({.centre = kDialCentre, .radius = 1000}, {
    {.value = 0.0,  .degrees = 135.0},
    {.value = 5.0,  .degrees = 170.0},
    {.value = 10.0, .degrees = 205.0},
    {.value = 20.0, .degrees = 270.0},
    {.value = 30.0, .degrees = 335.0},
    {.value = 40.0, .degrees = 405.0},
});
// clang-format on

// The needle bitmap is drawn pointing right; its pivot (10, 3) is placed on
// the dial's centre and the bitmap turned about it.
NeedleElement FuelNeedle = needle_element({
    .bitmap_id = 1001,
    .position = kDialCentre,
    .pivot = {.x = 10, .y = 3},
    .gauge = &FuelGauge,
    .image_flags = kImageTransparent,
    .source = 108,  // 0x6C: fuel weight, pounds
    .scale = FuelScale,
    .callback = FuelNeedleCallback,
});
// [/doc]

// [doc:string]
// A version-800 gauge's strings carry one more host word at their end.
StringElement800 FuelReadout = string_element_800({
    .position = {.x = 80, .y = 122},
    .gauge = &FuelGauge,
    .image_flags = kImageBright,
    .sources = {108},  // 0x6C: fuel weight, pounds
    .box_width = 40,
    .box_height = 18,
    .fore_colour = 0x0040C0FF,  // 0x00BBGGRR: amber
    .font_face = "Quartz",
    .format_flags = 0x25,  // centred, middle, single line
    .char_count = 4,
    .callback = FuelReadoutCallback,
});
// [/doc]

// [doc:icon]
// Pictures 1002 (off) and 1003 (lit): the callback's 0 or 1.
IconElement FuelLamp = icon_element({
    .bitmap_id = 1002,
    .position = {.x = 92, .y = 52},
    .gauge = &FuelGauge,
    .image_flags = kImageTransparent,
    .source = 108,  // 0x6C: fuel weight, pounds
    .icon_count = 2,
    .callback = FuelLampCallback,
});
// [/doc]

StaticImageElement FuelKnob = static_image_element({
    .bitmap_id = 1004,
    .position = {.x = 160, .y = 160},
    .gauge = &FuelGauge,
    .image_flags = kImageTransparent,
});

// [doc:tree]
// The face is the root: its bitmap sets the gauge's size in pixels. Children
// are drawn in list order after their parent, so the needle goes last.
ElementHeader* FuelFaceChildren[] = {&FuelReadout.string.header, &FuelLamp.header, &FuelKnob.header,
                                     &FuelNeedle.header, nullptr};

StaticImageElement FuelFace = static_image_element({
    .bitmap_id = 1000,
    .gauge = &FuelGauge,
    .children = FuelFaceChildren,
    .image_flags = kImageTransparent,
});
// [/doc]

// [doc:mouse]
// The whole gauge with its tooltip; the lamp is also the test button, and the
// knob's halves send key events (0x10220 and 0x10221: select the left and the
// right tank), repeated while the button is held.
// clang-format off
MouseRect FuelMouse[] = {
    mouse_region(),
    mouse_tooltip("Fuel quantity, gallons"),
    mouse_callback ({.x = 88,  .y = 48,  .width = 24, .height = 24}, kCursorPush,  FuelLampTestCallback),
    mouse_key_event({.x = 160, .y = 160, .width = 15, .height = 30}, kCursorMinus, 66080, kMouseLeftRepeat),
    mouse_key_event({.x = 175, .y = 160, .width = 15, .height = 30}, kCursorPlus,  66081, kMouseLeftRepeat),
    mouse_region_end(),
    mouse_list_end(),
};
// clang-format on
// [/doc]

// [doc:header]
// Version 800: one pointer to the root element, no lifecycle routines. The
// host runs install, update, draw and kill itself and tells the gauge of
// each step through its service callback, which this gauge does not need.
ElementHeader* FuelElementList[] = {&FuelFace.header};

GaugeHeader FuelGauge = gauge_header({
    .version = kHeaderVersion800,
    .name = "FuelGauge",
    .element_list = FuelElementList,
    .default_width_mm = 60,
    .mouse_rects = FuelMouse,
});
// [/doc]

}  // namespace

// [doc:module]
// The two records the host looks for by name: Linkage, with the module's
// gauges, and ImportTable. The library entry is the kit's.
GAUGE_KIT_MODULE(kLinkageVersion800, &FuelGauge);
// [/doc]
