// A version 800 module built only for the host's tests: one gauge with every
// element kind, a nested mouse region and a tooltip text, and a log of the
// services and mouse callbacks it received.
#include <cstdio>
#include <iterator>

#include "gauge_kit/host_interface.h"

using namespace gauge_kit;

extern "C" {
// ProbeLog is exported under its C name so a test can read it after loading the module. It holds
// the events in the order they arrived, separated by spaces, and log_event never writes past its
// 256 bytes.
GAUGE_EXPORT extern char ProbeLog[256];
// ProbeMouseCalls is raised by one on each call to ProbeMouseCallback and is never reset here.
GAUGE_EXPORT extern int ProbeMouseCalls;
char ProbeLog[256] = {};
int ProbeMouseCalls = 0;
}

namespace {

// ProbeGauge is declared ahead because every element stores &ProbeGauge in its header before the
// gauge itself is defined. The gauge in turn points back at the element list.
extern GaugeHeader ProbeGauge;

// log_event appends after the current text and puts a space first unless the log is empty. For
// example, "s3" followed by "needle" gives "s3 needle". Once 255 bytes are used, the size passed
// to snprintf is 1, so only the terminator is written and later events are dropped.
void log_event(const char* text) {
  const std::size_t used = std::char_traits<char>::length(ProbeLog);
  std::snprintf(ProbeLog + used, sizeof ProbeLog - used, "%s%s", used == 0 ? "" : " ", text);
}

// ProbeService records each service id as "s<id>" and ignores the gauge pointer and the third
// argument. Sixteen bytes hold the "s", the up to ten digits of a 32-bit id and the terminator.
void GAUGE_CALL ProbeService(GaugeHeader*, std::uint32_t service_id, std::uint32_t) {
  char text[16];
  std::snprintf(text, sizeof text, "s%u", service_id);
  log_event(text);
}

// Reads its source (variable id 0) and shows it plus 100.
double GAUGE_CALL ProbeNeedleCallback(ElementHeader* element) {
  // The "needle" entry is logged on every call, so the log shows how often the host evaluated the
  // needle.
  log_event("needle");
  // For example, a source value of 5 gives 105.
  return element_as<NeedleElement>(element).source.value + 100.0;
}

// Writes as many characters as the buffer has room for.
double GAUGE_CALL ProbeTextCallback(ElementHeader* element) {
  StringElement& string = element_as<StringElement>(element);
  // string.text must point to at least char_count + 1 writable bytes, because the extra byte is
  // room for the terminator. With char_count 4, a value of 12345 is printed as "12345" and cut to
  // "1234". "%.0f" rounds to a whole number first.
  std::snprintf(string.text, string.char_count + 1, "%.0f", string.sources[0].value);
  // The raw source value is returned, not the text.
  return string.sources[0].value;
}

// The icon callback passes its source value (variable 7) through unchanged.
double GAUGE_CALL ProbeIconCallback(ElementHeader* element) { return element_as<IconElement>(element).source.value; }

// ProbeMouseCallback ignores the point and the flags and always returns 0.
std::int32_t GAUGE_CALL ProbeMouseCallback(PixelPoint*, std::uint32_t) {
  ++ProbeMouseCalls;
  return 0;
}

// ProbeFailures is one failure record, and every element in this gauge points at it.
FailureRecord ProbeFailures[] = {
    {.key = 0, .action = 0, .reserved = 0},
};

// ProbeIcon is the second child of the face. It reads variable 7, and its switch type is 3 with
// two icons.
IconElement ProbeIcon = {
    .header =
        {
            .kind = ElementKind::Icon,
            .bitmap_id = 10,
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &ProbeGauge,
            .children = nullptr,
            .failures = ProbeFailures,
            .image_flags = 0x83,
            .special_flags = 0,
        },
    .source = {.id = 7},
    .switch_type = 3,
    .icon_count = 2,
    .scale = 0.0,
    .offset = 0,
    .callback = ProbeIconCallback,
};

// The slider sits under the needle and reads variable 8 for x. It has no callbacks, so its sources
// reach the host unchanged.
SliderElement ProbeSlider = {
    .header =
        {
            .kind = ElementKind::Slider,
            .bitmap_id = 3,
            .position = {.x = 10, .y = 10},
            .pivot = {.x = 0, .y = 0},
            .gauge = &ProbeGauge,
            .children = nullptr,
            .failures = ProbeFailures,
            .image_flags = 0x83,
            .special_flags = 0,
        },
    .x_source = {.id = 8},
    .x_scale = 1.0,
    .y_source = {.id = 0},
    .y_scale = 1.0,
    .x_callback = nullptr,
    .y_callback = nullptr,
};

// StringElement800 wraps a StringElement and adds host_word. The child list refers to
// ProbeText.string.header, so the header is reached through the inner record. The text is null
// here, and ProbeTextCallback writes into whatever buffer text points at.
StringElement800 ProbeText = {
    .string =
        {
            .header =
                {
                    .kind = ElementKind::String,
                    .bitmap_id = -1,
                    .position = {.x = 0, .y = 0},
                    .pivot = {.x = 0, .y = 0},
                    .gauge = &ProbeGauge,
                    .children = nullptr,
                    .failures = ProbeFailures,
                    .image_flags = 0x83,
                    .special_flags = 0,
                },
            .sources = {{.id = 5}, {.id = 0}, {.id = 0}},
            .text = nullptr,
            .box_width = 40,
            .box_height = 10,
            .fore_colour = 0xFFFFFF,
            .back_colour = 0,
            .highlight_colour = 0,
            .font_face = "Quartz",
            .font_weight = 100,
            .charset = 1,
            .format_flags = 0,
            .char_count = 4,
            .highlight_list = nullptr,
            .callback = ProbeTextCallback,
        },
    .host_word = 0,
};

// This list is null-terminated and nests the text and the slider one level below the needle. That
// gives the tree face → {needle → {text, slider}, icon}.
ElementHeader* ProbeNeedleChildren[] = {&ProbeText.string.header, &ProbeSlider.header, nullptr};

// The needle has no scale table (null with zero points) and reads variable 0 through
// ProbeNeedleCallback.
NeedleElement ProbeNeedle = {
    .header =
        {
            .kind = ElementKind::Needle,
            .bitmap_id = 2,
            .position = {.x = 100, .y = 100},
            .pivot = {.x = 0, .y = 0},
            .gauge = &ProbeGauge,
            .children = ProbeNeedleChildren,
            .failures = ProbeFailures,
            .image_flags = 0x83,
            .special_flags = 0,
        },
    .source = {.id = 0},
    .scale = nullptr,
    .scale_points = 0,
    .max_degrees_per_tick = 0,
    .callback = ProbeNeedleCallback,
};

// The face's children are the needle and the icon, and the list ends with nullptr.
ElementHeader* ProbeFaceChildren[] = {&ProbeNeedle.header, &ProbeIcon.header, nullptr};

// ProbeFace is the root. Every other element is reached only through its child lists.
StaticImageElement ProbeFace = {
    .header =
        {
            .kind = ElementKind::StaticImage,
            .bitmap_id = 1,
            .position = {.x = 0, .y = 0},
            .pivot = {.x = 0, .y = 0},
            .gauge = &ProbeGauge,
            .children = ProbeFaceChildren,
            .failures = ProbeFailures,
            .image_flags = 0x83,
            .special_flags = 0,
        },
};

// The top-level list names only the face.
ElementHeader* ProbeElementList[] = {&ProbeFace.header};

// ProbeNoArguments is the argument list that the TooltipText record points to through .data. Its
// single entry has variable 0 and no callback.
TooltipArgument ProbeNoArguments[] = {
    {.variable_id = 0, .format = 0, .callback = nullptr},
};

#ifdef PROBE_MOUSE_REACHES_OUT
// The group reaches past the gauge's right edge, its second knob below the group.
constexpr std::int32_t kProbeGroupX = 165;
// With these values the group spans x 165 to 205. The second knob spans y 25 to 35, which is
// beyond the group's height of 30.
constexpr std::int32_t kProbeSecondKnobY = 25;
#else
// By default the group spans x 38 to 78 and both knobs sit inside its 40 by 30 box.
constexpr std::int32_t kProbeGroupX = 38;
constexpr std::int32_t kProbeSecondKnobY = 0;
#endif

// ProbeMouse is a flat list in which each Parent opens a group and the next unmatched EndOfParent
// closes it. The outer group (tooltip 7) holds the "probe" tooltip text, a 20 by 20 left-click
// child with ProbeMouseCallback, and an inner group (tooltip 9) at (kProbeGroupX, 138). The inner
// group has two knobs: key 0x1234 on repeat and key 0x1235 on a single click. The two EndOfParent
// records close the inner group and then the outer one.
MouseRect ProbeMouse[] = {
    {.kind = MouseRectKind::Parent, .x = 0, .y = 0, .width = 0, .height = 0, .cursor = -1, .tooltip_id = 7,
     .mouse_flags = 0, .key_event = 0, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::TooltipText, .x = 0, .y = 0, .width = 0, .height = 0, .cursor = -1, .tooltip_id = 0,
     .mouse_flags = 0, .key_event = 0, .target = {.tooltip_text = "probe"}, .data = ProbeNoArguments},
    {.kind = MouseRectKind::Child, .x = 0, .y = 0, .width = 20, .height = 20, .cursor = 5, .tooltip_id = 0,
     .mouse_flags = kMouseLeftSingle, .key_event = 0, .target = {.callback = ProbeMouseCallback}, .data = nullptr},
    {.kind = MouseRectKind::Parent, .x = kProbeGroupX, .y = 138, .width = 40, .height = 30, .cursor = -1,
     .tooltip_id = 9, .mouse_flags = 0, .key_event = 0, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::Child, .x = 0, .y = 0, .width = 10, .height = 10, .cursor = 2, .tooltip_id = 0,
     .mouse_flags = kMouseLeftRepeat, .key_event = 0x1234, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::Child, .x = 20, .y = kProbeSecondKnobY, .width = 10, .height = 10, .cursor = 1,
     .tooltip_id = 0, .mouse_flags = kMouseLeftSingle, .key_event = 0x1235, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::EndOfParent, .x = 0, .y = 0, .width = 0, .height = 0, .cursor = -1, .tooltip_id = 0,
     .mouse_flags = 0, .key_event = 0, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::EndOfParent, .x = 0, .y = 0, .width = 0, .height = 0, .cursor = -1, .tooltip_id = 0,
     .mouse_flags = 0, .key_event = 0, .target = {.callback = nullptr}, .data = nullptr},
    {.kind = MouseRectKind::EndOfList, .x = 0, .y = 0, .width = 0, .height = 0, .cursor = -1, .tooltip_id = 0,
     .mouse_flags = 0, .key_event = 0, .target = {.callback = nullptr}, .data = nullptr},
};

// Every lifecycle hook is null. Only the element list, the mouse list and the service callback are
// set, with a default width of 50 mm and a height of 0.
GaugeHeader ProbeGauge = {
    .version = kHeaderVersion800,
    .name = "Probe",
    .element_list = ProbeElementList,
    .query = nullptr,
    .install = nullptr,
    .initialise = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .default_width_mm = 50,
    .default_height_mm = 0,
    .mouse_rects = ProbeMouse,
    .service_callback = ProbeService,
    .user_data = nullptr,
    .parameters = nullptr,
    .usage = nullptr,
};

// These module hooks are empty, and Linkage refers to them rather than to null.
void GAUGE_CALL probe_init() {}
void GAUGE_CALL probe_deinit() {}

}  // namespace

extern "C" {

// make_linkage joins the module fields with the null-terminated gauge list. constinit requires the
// whole object to be initialised at compile time. PROBE_MODULE_ID must be defined by the build.
GAUGE_EXPORT constinit auto Linkage = gauge_kit::make_linkage(
    {
        .module_id = PROBE_MODULE_ID,
        .module_init = probe_init,
        .module_deinit = probe_deinit,
        .flags = 0,
        .status = 0,
        .version = kLinkageVersion800,
    },
    {
        &ProbeGauge,
        nullptr,
    });

#ifndef PROBE_WITHOUT_IMPORT_TABLE
// This table has one host-services entry with a null table and ends with an id 0 entry. Defining
// PROBE_WITHOUT_IMPORT_TABLE builds the module without it.
GAUGE_EXPORT gauge_kit::ImportTable ImportTable = {
    .host_services = {.id = kImportHostServices, .table = nullptr},
    .end = {.id = 0, .table = nullptr},
};
#endif

// The entry point ignores its arguments and always returns 1.
std::int32_t GAUGE_CALL GaugeModuleEntry(void*, std::uint32_t, void*) { return 1; }
}
