// "Altimetro": a three-pointer altimeter with a setting window and a setting
// knob. The disc turns once per 100,000 ft, the short pointer once per
// 10,000 ft and the long pointer once per 1000 ft, all on one 0..999 scale.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "gauge_kit/conversions.h"
#include "lifecycle.h"

namespace corvel1 {
namespace {

using namespace gauge_kit;

// Shared by the three needles: truncates the altitude toward zero to 32 bits. The callback tests
// expect NaN to give 0 and anything beyond the range to hold at 2147483647 or -2147483648.
std::int32_t whole_feet(ElementHeader* element) {
  return truncate_toward_zero<std::int32_t>(element_as<NeedleElement>(element).source.value);
}

double GAUGE_CALL AltimeterTenThousandsCallback(ElementHeader* element) {
  return whole_feet(element) / 100;
}

// 12345 % 10000 = 2345, then / 10 = 234; C++ truncation keeps the sign, so -250 ft gives -25.
double GAUGE_CALL AltimeterThousandsCallback(ElementHeader* element) {
  return whole_feet(element) % 10000 / 10;
}

// 12345 ft gives 345, and -250 ft gives -250, not 750, since % keeps the sign of the dividend.
double GAUGE_CALL AltimeterHundredsCallback(ElementHeader* element) {
  return whole_feet(element) % 1000;
}

// The window holds five characters: settings above -0.01 up to, not
// including, 100, truncated to hundredths (those just below 0 have no
// hundredths and show " 0.00", as -0.0 does). Anything else reads as out of
// range.
//
// A setting such as 29.95 is stored as 29.94999..., so plain truncation would
// show 29.94; an allowance far below the last digit keeps the digit the
// setting was made with while anything below it still truncates.
constexpr double kHundredthsAllowance = 1e-7;
constexpr std::int32_t kLargestShownHundredths = 9999;  // "99.99"

// Returns the setting unchanged on every path, so the host still gets the number. The text is
// written only once the host has attached a buffer, sized char_count plus one for the terminator:
// 6 bytes for the five characters.
double GAUGE_CALL AltimeterSettingTextCallback(ElementHeader* element) {
  StringElement& setting = element_as<StringElement>(element);
  const double value = setting.sources[0].value;
  if (setting.text == nullptr) return value;
  const std::size_t capacity = std::size_t{setting.char_count} + 1;
  // Written as a negated range test so that NaN, which fails every comparison, lands in the dashes
  // along with the infinities.
  if (!(value > -0.01 && value < 100.0)) {
    std::snprintf(setting.text, capacity, "--.--");
    return value;
  }
  // For example, 29.95 is 2994.9999... hundredths; with the allowance added it truncates to 2995.
  // The cap matters at 99.99999999999999, whose 9999.999999999998 hundredths plus 1e-7 reach 10000
  // and are held at 9999.
  const std::int32_t hundredths = std::min(
      truncate_toward_zero<std::int32_t>(value * 100.0 + kHundredthsAllowance), kLargestShownHundredths);
  // %2d pads a one-digit whole part with a space, so 9.5 shows " 9.50" and the width stays at
  // five.
  std::snprintf(setting.text, capacity, "%2d.%02d", static_cast<int>(hundredths / 100),
                static_cast<int>(hundredths % 100));
  return value;
}

// One scale for all three needles: the 0 and 999 points sit a pixel apart at the same height, so
// the 0..999 range spans nearly a whole turn.
NonlinearityPoint AltimeterScale[] = {
    {.x = 156, .y = 41, .value = 0.0},
    {.x = 155, .y = 41, .value = 999.0},
};

// Ends with a zero-key record; shared by every element except the dial face.
FailureRecord AltimeterFailures[] = {
    {.key = 7, .action = 1, .reserved = 0},
    {.key = 3, .action = 1, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

NeedleElement AltimeterLongPointer = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 307,  // 0x133
            .position = {.x = 155, .y = 147},
            .pivot = {.x = 45, .y = 9},
            .gauge = &AltimetroGauge,
            .children = nullptr,
            .failures = AltimeterFailures,
            .image_flags = 0x3,
            .special_flags = 0,
        },
    .source = {.id = 74},  // 0x4A
    .scale = AltimeterScale,
    .scale_points = std::size(AltimeterScale),
    .max_degrees_per_tick = 0,
    .callback = AltimeterHundredsCallback,
};

// The children chains give the drawing order dial, disc, setting window, short pointer, long
// pointer, which is the order the callback tests index by.
ElementHeader* AltimeterShortPointerChildren[] = {&AltimeterLongPointer.header, nullptr};

NeedleElement AltimeterShortPointer = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 306,  // 0x132
            .position = {.x = 155, .y = 147},
            .pivot = {.x = 7, .y = 14},
            .gauge = &AltimetroGauge,
            .children = AltimeterShortPointerChildren,
            .failures = AltimeterFailures,
            .image_flags = 0x3,
            .special_flags = 0,
        },
    .source = {.id = 74},  // 0x4A
    .scale = AltimeterScale,
    .scale_points = std::size(AltimeterScale),
    .max_degrees_per_tick = 0,
    .callback = AltimeterThousandsCallback,
};

ElementHeader* AltimeterSettingChildren[] = {&AltimeterShortPointer.header, nullptr};

// The text pointer starts null; sources[0] carries the setting, and char_count 5 matches the
// five-character window.
StringElement AltimeterSetting = {
    .header =
        {
            .kind = ElementKind::String,
            .bitmap_id = -1,
            .position = {.x = 170, .y = 138},
            .pivot = {.x = 0, .y = 0},
            .gauge = &AltimetroGauge,
            .children = AltimeterSettingChildren,
            .failures = AltimeterFailures,
            .image_flags = 0x3,
            .special_flags = 0,
        },
    .sources =
        {
            {.id = 76},  // 0x4C
            {.id = 0},
            {.id = 0},
        },
    .text = nullptr,
    .box_width = 100,
    .box_height = 40,
    .fore_colour = 0x00FAFAFA,
    .back_colour = 0x00202020,
    .highlight_colour = 0x005C5C5C,
    .font_face = "Quartz",
    .font_weight = 400,
    .charset = 1,
    .format_flags = 0x25,
    .char_count = 5,
    .highlight_list = nullptr,
    .callback = AltimeterSettingTextCallback,
};

ElementHeader* AltimeterDiscChildren[] = {&AltimeterSetting.header, nullptr};

NeedleElement AltimeterDisc = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 305,  // 0x131
            .position = {.x = 156, .y = 147},
            .pivot = {.x = 66, .y = 78},
            .gauge = &AltimetroGauge,
            .children = AltimeterDiscChildren,
            .failures = AltimeterFailures,
            .image_flags = 0x3,
            .special_flags = 0,
        },
    .source = {.id = 74},  // 0x4A
    .scale = AltimeterScale,
    .scale_points = std::size(AltimeterScale),
    .max_degrees_per_tick = 0,
    .callback = AltimeterTenThousandsCallback,
};

ElementHeader* AltimeterDialChildren[] = {&AltimeterDisc.header, nullptr};

// The root element: a static face with no failure list, first in drawing order.
StaticImageElement AltimeterDial = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 304,  // 0x130
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &AltimetroGauge,
            .children = AltimeterDialChildren,
            .failures = nullptr,
            .image_flags = 0x1,
            .special_flags = 0,
        },
};

// Only the dial face is listed; every other element is reached through the children chain.
ElementHeader* AltimeterElementList[] = {&AltimeterDial.header, nullptr};

// Two Parent rects nest, each closed by one EndOfParent. The first, with zero size, carries a
// tooltip. The second, 64 by 64 at (6, 241), holds two 32-pixel Child halves that send different
// key events with different cursors.
MouseRect AltimeterMouse[] = {
    {
        .kind = MouseRectKind::Parent,
        .x = 0,
        .y = 0,
        .width = 0,
        .height = 0,
        .cursor = -1,
        .tooltip_id = 43783,  // 0xAB07
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::Parent,
        .x = 6,
        .y = 241,
        .width = 64,
        .height = 64,
        .cursor = -1,
        .tooltip_id = 43784,  // 0xAB08
        .mouse_flags = 0,
        .key_event = 0,
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::Child,
        .x = 0,
        .y = 0,
        .width = 32,
        .height = 64,
        .cursor = 2,
        .tooltip_id = 0,
        .mouse_flags = 0x20200000,
        .key_event = 65884,  // 0x1015C
        .target = {.callback = nullptr},
        .data = nullptr,
    },
    {
        .kind = MouseRectKind::Child,
        .x = 32,
        .y = 0,
        .width = 32,
        .height = 64,
        .cursor = 1,
        .tooltip_id = 0,
        .mouse_flags = 0x20200000,
        .key_event = 65883,  // 0x1015B
        .target = {.callback = nullptr},
        .data = nullptr,
    },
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

}  // namespace

// Each hook is Lifecycle instantiated for this very header, so each gauge's hooks are distinct
// functions tied to its own header.
GaugeHeader AltimetroGauge = {
    .version = kHeaderVersion700,
    .name = "Altimetro",
    .element_list = AltimeterElementList,
    .query = Lifecycle<AltimetroGauge>::query,
    .install = Lifecycle<AltimetroGauge>::install,
    .initialise = Lifecycle<AltimetroGauge>::initialise,
    .update = Lifecycle<AltimetroGauge>::update,
    .generate = Lifecycle<AltimetroGauge>::generate,
    .draw = Lifecycle<AltimetroGauge>::draw,
    .kill = Lifecycle<AltimetroGauge>::kill,
    .default_width_mm = 115,
    .default_height_mm = 0,
    .mouse_rects = AltimeterMouse,
    .service_callback = nullptr,
    .user_data = nullptr,
    .parameters = nullptr,
    .usage = nullptr,
};

}  // namespace corvel1
