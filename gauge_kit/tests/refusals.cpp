// Declarations the authoring layer refuses while the module compiles, one
// per REFUSAL_<name> (see CMakeLists.txt); each must fail to compile.
#include "gauge_kit/authoring.h"

namespace {

using namespace gauge_kit;

GaugeHeader Gauge1 = {};

#ifdef REFUSAL_lowest_angle
// 270 is read as -90: the lowest value's angle lies in (-180, 180].
constinit auto Scale =
    needle_scale({.centre = {100, 100}}, {{.value = 0, .degrees = 270}, {.value = 1, .degrees = 300}});
#endif

#ifdef REFUSAL_sweep
// Two points falling by 90 degrees are read as rising by 270.
constinit auto Scale =
    needle_scale({.centre = {100, 100}}, {{.value = 0, .degrees = 90}, {.value = 1, .degrees = 0}});
#endif

#ifdef REFUSAL_icon_without_pictures
IconElement Lamp = icon_element({.bitmap_id = 1, .gauge = &Gauge1, .icon_count = 0});
#endif

#ifdef REFUSAL_child_without_box
MouseRect Mouse[] = {mouse_region(), mouse_key_event({.x = 5, .y = 5}, kCursorPush, 0x10220),
                     mouse_region_end(), mouse_list_end()};
#endif

}  // namespace
