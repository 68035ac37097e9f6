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
#include <iterator>

#include "gauge_kit/host_interface.h"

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
// Where the needle points for each number: a point of the dial (gauge
// pixels) per value, read in list order. The host computes the angles.
// clang-format off
NonlinearityPoint FuelScale[] = {
    {.x = 51,  .y = 149, .value = 0.0,  .angle = 0.0},
    {.x = 31,  .y = 112, .value = 5.0,  .angle = 0.0},
    {.x = 37,  .y = 70,  .value = 10.0, .angle = 0.0},
    {.x = 100, .y = 30,  .value = 20.0, .angle = 0.0},
    {.x = 163, .y = 70,  .value = 30.0, .angle = 0.0},
    {.x = 149, .y = 149, .value = 40.0, .angle = 0.0},
};
// clang-format on

// The needle bitmap is drawn pointing right; its pivot (10, 3) is placed on
// the gauge's centre (100, 100) and the bitmap turned about it.
NeedleElement FuelNeedle = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 1001,
            .position = {.x = 100, .y = 100},
            .pivot = {.x = 10, .y = 3},
            .gauge = &FuelGauge,
            .children = nullptr,
            .failures = nullptr,
            .image_flags = kImageTransparent,
            .special_flags = 0,
        },
    .source = {.id = 108},  // 0x6C: fuel weight, pounds
    .scale = FuelScale,
    .scale_points = static_cast<std::uint32_t>(std::size(FuelScale)),
    .max_degrees_per_tick = 0,
    .callback = FuelNeedleCallback,
};
// [/doc]

// [doc:string]
// A version-800 gauge's strings carry one more host word at their end.
StringElement800 FuelReadout = {
    .string =
        {
            .header =
                {
                    .kind = ElementKind::String,
                    .bitmap_id = -1,
                    .position = {.x = 80, .y = 122},
                    .pivot = {.x = 0, .y = 0},
                    .gauge = &FuelGauge,
                    .children = nullptr,
                    .failures = nullptr,
                    .image_flags = kImageBright,
                    .special_flags = 0,
                },
            .sources = {{.id = 108}, {.id = 0}, {.id = 0}},  // 0x6C: fuel weight, pounds
            .text = nullptr,
            .box_width = 40,
            .box_height = 18,
            .fore_colour = 0x0040C0FF,  // 0x00BBGGRR: amber
            .back_colour = 0x00000000,
            .highlight_colour = 0x00000000,
            .font_face = "Quartz",
            .font_weight = 400,
            .charset = 1,
            .format_flags = 0x25,  // centred, middle, single line
            .char_count = 4,
            .highlight_list = nullptr,
            .callback = FuelReadoutCallback,
        },
};
// [/doc]

// [doc:icon]
// Pictures 1002 (off) and 1003 (lit): the callback's 0 or 1.
IconElement FuelLamp = {
    .header =
        {
            .kind = ElementKind::Icon,
            .bitmap_id = 1002,
            .position = {.x = 92, .y = 52},
            .pivot = {.x = 0, .y = 0},
            .gauge = &FuelGauge,
            .children = nullptr,
            .failures = nullptr,
            .image_flags = kImageTransparent,
            .special_flags = 0,
        },
    .source = {.id = 108},  // 0x6C: fuel weight, pounds
    .switch_type = 3,
    .icon_count = 2,
    .scale = 0.0,
    .offset = 0,
    .callback = FuelLampCallback,
};
// [/doc]

StaticImageElement FuelKnob = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 1004,
            .position = {.x = 160, .y = 160},
            .pivot = {.x = 0, .y = 0},
            .gauge = &FuelGauge,
            .children = nullptr,
            .failures = nullptr,
            .image_flags = kImageTransparent,
            .special_flags = 0,
        },
};

// [doc:tree]
// The face is the root: its bitmap sets the gauge's size in pixels. Children
// are drawn in list order after their parent, so the needle goes last.
ElementHeader* FuelFaceChildren[] = {&FuelReadout.string.header, &FuelLamp.header, &FuelKnob.header,
                                     &FuelNeedle.header, nullptr};

StaticImageElement FuelFace = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 1000,
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &FuelGauge,
            .children = FuelFaceChildren,
            .failures = nullptr,
            .image_flags = kImageTransparent,
            .special_flags = 0,
        },
};
// [/doc]

// [doc:mouse]
// The tooltip text record's empty argument list.
TooltipArgument FuelTooltipArguments[] = {
    {.variable_id = 0, .format = 0, .callback = nullptr},
};

MouseRect FuelMouse[] = {
    {
        .kind = MouseRectKind::Parent,
        .x = 0,
        .y = 0,
        .width = 0,
        .height = 0,
        .cursor = -1,
        .tooltip_id = 0,
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::TooltipText,
        .x = 0,
        .y = 0,
        .width = 0,
        .height = 0,
        .cursor = -1,
        .tooltip_id = 0,
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.tooltip_text = "Fuel quantity, gallons"},
        .data = FuelTooltipArguments,
    },
    // The lamp is also the test button: a push region with a mouse callback.
    {
        .kind = MouseRectKind::Child,
        .x = 88,
        .y = 48,
        .width = 24,
        .height = 24,
        .cursor = 5,
        .tooltip_id = 0,
        .mouse_flags = kMouseLeftSingle,
        .key_event = 0,
        .target = {.callback = FuelLampTestCallback},
        .data = nullptr,
    },
    // The knob's halves send key events, repeated while the button is held.
    {
        .kind = MouseRectKind::Child,
        .x = 160,
        .y = 160,
        .width = 15,
        .height = 30,
        .cursor = 2,
        .tooltip_id = 0,
        .mouse_flags = kMouseLeftRepeat,
        .key_event = 66080,  // 0x10220: select the left tank
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::Child,
        .x = 175,
        .y = 160,
        .width = 15,
        .height = 30,
        .cursor = 1,
        .tooltip_id = 0,
        .mouse_flags = kMouseLeftRepeat,
        .key_event = 66081,  // 0x10221: select the right tank
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    // [/doc]
    {
        .kind = MouseRectKind::EndOfParent,
        .x = 0,
        .y = 0,
        .width = 0,
        .height = 0,
        .cursor = -1,
        .tooltip_id = 0,
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::EndOfList,
        .x = 0,
        .y = 0,
        .width = 0,
        .height = 0,
        .cursor = -1,
        .tooltip_id = 0,
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.callback = nullptr},
        .data = nullptr,
    },
};

// [doc:header]
// Version 800: one pointer to the root element, no lifecycle routines. The
// host runs install, update, draw and kill itself and tells the gauge of
// each step through its service callback, which this gauge does not need.
ElementHeader* FuelElementList[] = {&FuelFace.header};

GaugeHeader FuelGauge = {
    .version = kHeaderVersion800,
    .name = "FuelGauge",
    .element_list = FuelElementList,
    .query = nullptr,
    .install = nullptr,
    .initialise = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .default_width_mm = 60,
    .default_height_mm = 0,
    .mouse_rects = FuelMouse,
    .service_callback = nullptr,
    .user_data = nullptr,
    .parameters = nullptr,
    .usage = nullptr,
};
// [/doc]

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

}  // namespace

// [doc:module]
// The two records the host looks for by name, and the library entry.
extern "C" {

GAUGE_EXPORT constinit auto Linkage = gauge_kit::make_linkage(
    {
        .module_id = kModuleId,
        .module_init = module_init,
        .module_deinit = module_deinit,
        .flags = 0,
        .status = 0,
        .version = kLinkageVersion800,
    },
    {&FuelGauge, nullptr});

GAUGE_EXPORT gauge_kit::ImportTable ImportTable = {
    .host_services = {.id = kImportHostServices, .table = nullptr},
    .end = {.id = 0, .table = nullptr},
};

std::int32_t GAUGE_CALL GaugeModuleEntry(void*, std::uint32_t, void*) {
  return 1;
}

}  // extern "C"
// [/doc]
