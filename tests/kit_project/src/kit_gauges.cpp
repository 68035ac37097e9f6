// Two gauges declared with every helper of the kit's authoring layer, and no
// GaugeModuleEntry of their own. "Everything": a counter-clockwise needle
// scale listed out of value order, a read-out, a lamp, a slider, a moving
// image and a sprite, with a tooltip and a mouse group holding a key event
// and a callback. "Face": a face alone, the second gauge of the module.
#include <cstdint>
#include <cstdio>

#include "gauge_kit/authoring.h"

namespace {

using namespace gauge_kit;

extern GaugeHeader EverythingGauge;
extern GaugeHeader FaceGauge;

bool LampLatched = false;

double GAUGE_CALL ReadoutCallback(ElementHeader* element) {
  StringElement& string = element_as<StringElement>(element);
  std::snprintf(string.text, string.char_count, "%.0f", string.sources[0].value);
  return string.sources[0].value;
}

double GAUGE_CALL LampCallback(ElementHeader*) {
  return LampLatched ? 1.0 : 0.0;
}

std::int32_t GAUGE_CALL LatchCallback(PixelPoint*, std::uint32_t) {
  LampLatched = !LampLatched;
  return 0;
}

constexpr PixelPoint kCentre = {.x = 100, .y = 100};

// Falling angles: the dial runs counter-clockwise, from 180 at -50 to -90 at 100.
// clang-format off
constinit auto NeedleScale = needle_scale({.centre = kCentre, .radius = 500}, {
    {.value = 0.0,   .degrees = 90.0},
    {.value = 50.0,  .degrees = 0.0},
    {.value = 100.0, .degrees = -90.0},
    {.value = -50.0, .degrees = 180.0},
});
// clang-format on

NeedleElement Pointer = needle_element({
    .bitmap_id = 2001,
    .position = kCentre,
    .pivot = {.x = 10, .y = 3},
    .gauge = &EverythingGauge,
    .source = 61,
    .scale = NeedleScale,
});

StringElement800 Readout = string_element_800({
    .position = {.x = 80, .y = 122},
    .gauge = &EverythingGauge,
    .sources = {61},
    .box_width = 40,
    .box_height = 18,
    .fore_colour = 0x00FFFFFF,
    .font_face = "Quartz",
    .char_count = 5,
    .callback = ReadoutCallback,
});

IconElement Lamp = icon_element({
    .bitmap_id = 2002,
    .position = {.x = 10, .y = 10},
    .gauge = &EverythingGauge,
    .icon_count = 2,
    .callback = LampCallback,
});

SliderElement Slide = slider_element({
    .bitmap_id = 2004,
    .position = {.x = 20, .y = 150},
    .gauge = &EverythingGauge,
    .x_source = 61,
    .x_scale = 0.5,
});

MovingImageElement Strip = moving_image_element({
    .bitmap_id = 2005,
    .position = {.x = 150, .y = 20},
    .gauge = &EverythingGauge,
    .y_source = 61,
    .y_min = 0.0,
    .y_max = 100.0,
});

SpriteElement Turn = sprite_element({
    .bitmap_id = 2007,
    .position = {.x = 60, .y = 60},
    .pivot = {.x = 15, .y = 15},
    .gauge = &EverythingGauge,
    .angle_source = 61,
    .angle_scale = 2.0,
});

ElementHeader* FaceChildren[] = {&Readout.string.header, &Lamp.header,    &Slide.header, &Strip.header,
                                 &Turn.header,           &Pointer.header, nullptr};

StaticImageElement Face = static_image_element({
    .bitmap_id = 2000,
    .gauge = &EverythingGauge,
    .children = FaceChildren,
});

// clang-format off
MouseRect EverythingMouse[] = {
    mouse_region(),
    mouse_tooltip("Everything"),
    mouse_region({.x = 100, .y = 150, .width = 60, .height = 30}, 7),
    mouse_key_event({.x = 0,  .y = 0, .width = 30, .height = 30}, kCursorMinus, 0x10220, kMouseLeftRepeat),
    mouse_callback ({.x = 30, .y = 0, .width = 30, .height = 30}, kCursorPush,  LatchCallback),
    mouse_region_end(),
    mouse_region_end(),
    mouse_list_end(),
};
// clang-format on

ElementHeader* EverythingList[] = {&Face.header};

GaugeHeader EverythingGauge = gauge_header({
    .version = kHeaderVersion800,
    .name = "Everything",
    .element_list = EverythingList,
    .default_width_mm = 80,
    .mouse_rects = EverythingMouse,
});

StaticImageElement SecondFace = static_image_element({.bitmap_id = 2000, .gauge = &FaceGauge});

ElementHeader* FaceList[] = {&SecondFace.header};

GaugeHeader FaceGauge =
    gauge_header({.version = kHeaderVersion800, .name = "Face", .element_list = FaceList});

}  // namespace

GAUGE_KIT_MODULE(kLinkageVersion800, &EverythingGauge, &FaceGauge);
