// A version 800 module built only for the host's tests, with records at the
// edges of what the host accepts: "MouseFlags", whose child regions take
// different mouse events, and "FarScale", a needle whose scale points lie at
// the ends of the 32-bit range.
#include <cstdint>
#include <iterator>
#include <limits>

#include "gauge_kit/host_interface.h"

using namespace gauge_kit;

extern "C" {
// This counter is exported under its C name and raised only by RecordsProbeMouseCallback.
GAUGE_EXPORT extern int RecordsProbeMouseCalls;
int RecordsProbeMouseCalls = 0;
}

namespace {

// These limits put the scale points at the ends of the 32-bit range. Measured from the needle at x
// 100, kHighest - 100 = 2147483547 still fits in 32 bits, while kLowest - 100 does not.
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
// A mouse flag of a button other than the left one.
constexpr std::uint32_t kOtherButton = 0x10000000;

// Both gauges are declared ahead because their elements store the gauge address before the gauge
// is defined.
extern GaugeHeader MouseFlagsGauge;
extern GaugeHeader FarScaleGauge;

// This callback ignores its arguments, counts each call and returns 0. It is attached only to the
// top-row region at x 40, whose flags are 0.
std::int32_t GAUGE_CALL RecordsProbeMouseCallback(PixelPoint*, std::uint32_t) {
  ++RecordsProbeMouseCalls;
  return 0;
}

// MouseFlagsFace is the only element of MouseFlags. It has no children and no failure records.
StaticImageElement MouseFlagsFace = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 1,
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &MouseFlagsGauge,
            .children = nullptr,
            .failures = nullptr,
            .image_flags = 0,
            .special_flags = 0,
        },
};

// The list has one entry, the face. The gauge is exercised through its mouse list, not through
// elements.
ElementHeader* MouseFlagsElementList[] = {&MouseFlagsFace.header};

// Along the top: three regions that take no left click (flags 0, another
// button only, flags 0 with a callback). Below: a region that takes left
// clicks, with a nested region over its corner that does not.
// clang-format off
MouseRect MouseFlagsMouse[] = {
    {.kind = MouseRectKind::Parent,      .x = 0,  .y = 0,  .width = 0,  .height = 0,  .cursor = -1, .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::Child,       .x = 0,  .y = 0,  .width = 20, .height = 20, .cursor = 5,  .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0x2001, .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::Child,       .x = 20, .y = 0,  .width = 20, .height = 20, .cursor = 5,  .tooltip_id = 0, .mouse_flags = kOtherButton,     .key_event = 0x2002, .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::Child,       .x = 40, .y = 0,  .width = 20, .height = 20, .cursor = 5,  .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = RecordsProbeMouseCallback}, .data = nullptr},
    {.kind = MouseRectKind::Child,       .x = 0,  .y = 40, .width = 60, .height = 60, .cursor = 1,  .tooltip_id = 0, .mouse_flags = kMouseLeftSingle, .key_event = 0x2003, .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::Parent,      .x = 0,  .y = 40, .width = 60, .height = 60, .cursor = -1, .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::Child,       .x = 0,  .y = 0,  .width = 20, .height = 20, .cursor = 2,  .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0x2004, .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::EndOfParent, .x = 0,  .y = 0,  .width = 0,  .height = 0,  .cursor = -1, .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::EndOfParent, .x = 0,  .y = 0,  .width = 0,  .height = 0,  .cursor = -1, .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = nullptr},                   .data = nullptr},
    {.kind = MouseRectKind::EndOfList,   .x = 0,  .y = 0,  .width = 0,  .height = 0,  .cursor = -1, .tooltip_id = 0, .mouse_flags = 0,                .key_event = 0,      .target = {.callback = nullptr},                   .data = nullptr},
};
// clang-format on

GaugeHeader MouseFlagsGauge = {
    .version = kHeaderVersion800,
    .name = "MouseFlags",
    .element_list = MouseFlagsElementList,
    .query = nullptr,
    .install = nullptr,
    .initialise = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .default_width_mm = 50,
    .default_height_mm = 0,
    .mouse_rects = MouseFlagsMouse,
    .service_callback = nullptr,
    .user_data = nullptr,
    .parameters = nullptr,
    .usage = nullptr,
};

// Seen from the needle at (100, 100): left, up, right.
// clang-format off
NonlinearityPoint FarScale[] = {
    {.x = kLowest,  .y = 100,     .value = 0.0},
    {.x = 100,      .y = kLowest, .value = 1.0},
    {.x = kHighest, .y = 100,     .value = 2.0},
};
// clang-format on

NeedleElement FarScaleNeedle = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 2,
            .position = {.x = 100, .y = 100},
            .pivot = {.x = 0, .y = 0},
            .gauge = &FarScaleGauge,
            .children = nullptr,
            .failures = nullptr,
            .image_flags = 0,
            .special_flags = 0,
        },
    .source = {.id = 9},
    .scale = FarScale,
    .scale_points = std::size(FarScale),
    .max_degrees_per_tick = 0,
    .callback = nullptr,
};

// The needle is the face's only child, and the list ends with nullptr.
ElementHeader* FarScaleFaceChildren[] = {&FarScaleNeedle.header, nullptr};

// FarScaleFace is the root of the FarScale gauge. The needle is reached only through its child
// list.
StaticImageElement FarScaleFace = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 1,
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &FarScaleGauge,
            .children = FarScaleFaceChildren,
            .failures = nullptr,
            .image_flags = 0,
            .special_flags = 0,
        },
};

// The top-level list names only the face.
ElementHeader* FarScaleElementList[] = {&FarScaleFace.header};

// FarScale has no mouse regions and no service callback, so only its element tree and the needle's
// scale points are left to read.
GaugeHeader FarScaleGauge = {
    .version = kHeaderVersion800,
    .name = "FarScale",
    .element_list = FarScaleElementList,
    .query = nullptr,
    .install = nullptr,
    .initialise = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .default_width_mm = 50,
    .default_height_mm = 0,
    .mouse_rects = nullptr,
    .service_callback = nullptr,
    .user_data = nullptr,
    .parameters = nullptr,
    .usage = nullptr,
};

}  // namespace

extern "C" {

// Linkage is built here as a plain aggregate rather than through make_linkage, with no init or
// deinit hooks. Its null-terminated gauge list names the two gauges in this order.
GAUGE_EXPORT Linkage Linkage = {
    .module_id = kModuleId,
    .module_init = nullptr,
    .module_deinit = nullptr,
    .flags = 0,
    .status = 0,
    .version = kLinkageVersion800,
    .gauges =
        {
            &MouseFlagsGauge,
            &FarScaleGauge,
            nullptr,
        },
};

// Unlike the probe gauge's module, this import table is always built. It has one host-services
// entry with a null table and ends with an id 0 entry.
GAUGE_EXPORT gauge_kit::ImportTable ImportTable = {
    .host_services = {.id = kImportHostServices, .table = nullptr},
    .end = {.id = 0, .table = nullptr},
};

// The entry point ignores its arguments and always returns 1.
std::int32_t GAUGE_CALL GaugeModuleEntry(void*, std::uint32_t, void*) {
  return 1;
}
}
