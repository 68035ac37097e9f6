// A module built only for the host's tests of gauge faults: its callbacks
// crash, throw or never return when a host variable asks them to.
//
// The fault a variable asks for (its value): 0 none, 1 a null write, 2 throw
// std::runtime_error("the dial broke"), 3 never return, 4 throw 42, 5 a stack
// overflow, 6 abort(), 7 an integer division by zero, 8 SIGKILL (the process
// ends; only serve's supervisor outlives it).
//
//   Dial (version 800): face (element 0), needle (element 1) faulting as
//   variable 1 asks, icon (element 2) keeping variable 2 for the mouse
//   callback (rectangle 1), string (element 3) keeping variable 3 for the
//   service callback, which faults on service id variable 6 (7, post-update,
//   when 0).
//   Classic (version 700): face (element 0), needle (element 1) keeping
//   variable 4 for the update routine, which faults after its element list
//   update; needle (element 2) faulting as variable 1 asks, called from
//   within that update.
//
// Built with FAULT_IN_MODULE_INIT, module init makes a null write.
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "gauge_kit/authoring.h"

using namespace gauge_kit;

extern "C" {
GAUGE_EXPORT extern gauge_kit::ImportTable ImportTable;
// Calls of module deinit, for the tests that check no faulted module is called again.
GAUGE_EXPORT extern int FaultProbeDeinits;
int FaultProbeDeinits = 0;
}

namespace {

extern GaugeHeader DialGauge;
extern GaugeHeader ClassicGauge;

// Read at every use, so that the compiler can neither drop nor fold the faults.
int* volatile FaultNowhere = nullptr;
volatile int FaultZero = 0;
volatile int FaultOne = 1;
volatile bool FaultForever = true;

double MouseMode = 0;
double ServiceMode = 0;
double ServiceFaultId = 7;
double ClassicUpdateMode = 0;

// Every frame's address goes to the next, so that none can be reused.
[[gnu::noinline]] int overflow_stack(volatile char* above) {
  volatile char frame[4096];
  frame[0] = above[0];
  if (FaultForever) return overflow_stack(frame) + frame[1];
  return frame[0];
}

double act(double mode) {
  switch (static_cast<int>(mode)) {
    case 1:
      *FaultNowhere = 1;
      break;
    case 2:
      throw std::runtime_error("the dial broke");
    case 3:
      while (FaultForever) {
      }
      break;
    case 4:
      throw 42;
    case 5: {
      volatile char start[2] = {0, 0};
      return overflow_stack(start);
    }
    case 6:
      std::abort();
    case 7:
      return FaultOne / FaultZero;
    case 8:
      std::raise(SIGKILL);  // no guard survives this: the process ends
      break;
    default:
      break;
  }
  return mode;
}

double GAUGE_CALL FaultNeedleCallback(ElementHeader* element) {
  return act(element_as<NeedleElement>(element).source.value);
}

double GAUGE_CALL KeepMouseMode(ElementHeader* element) {
  MouseMode = element_as<IconElement>(element).source.value;
  return 0;
}

double GAUGE_CALL KeepServiceMode(ElementHeader* element) {
  const StringElement& string = element_as<StringElement>(element);
  ServiceMode = string.sources[0].value;
  ServiceFaultId = string.sources[1].value != 0 ? string.sources[1].value : 7;
  return 0;
}

double GAUGE_CALL KeepClassicUpdateMode(ElementHeader* element) {
  ClassicUpdateMode = element_as<NeedleElement>(element).source.value;
  return 0;
}

std::int32_t GAUGE_CALL FaultMouseCallback(PixelPoint*, std::uint32_t) {
  act(MouseMode);
  return 0;
}

void GAUGE_CALL FaultService(GaugeHeader*, std::uint32_t service_id, std::uint32_t) {
  if (service_id == static_cast<std::uint32_t>(ServiceFaultId)) act(ServiceMode);
}

// Dial
NeedleElement DialNeedle = needle_element({
    .bitmap_id = 2,
    .position = {.x = 100, .y = 100},
    .gauge = &DialGauge,
    .source = 1,
    .callback = FaultNeedleCallback,
});

IconElement DialMouseMode = icon_element({
    .bitmap_id = 10,
    .gauge = &DialGauge,
    .source = 2,
    .icon_count = 2,
    .callback = KeepMouseMode,
});

StringElement800 DialServiceMode = string_element_800({
    .gauge = &DialGauge,
    .sources = {3, 6},
    .box_width = 40,
    .box_height = 10,
    .fore_colour = 0xFFFFFF,
    .font_face = "Quartz",
    .char_count = 4,
    .callback = KeepServiceMode,
});

ElementHeader* DialFaceChildren[] = {&DialNeedle.header, &DialMouseMode.header,
                                     &DialServiceMode.string.header, nullptr};

StaticImageElement DialFace = static_image_element({
    .bitmap_id = 1,
    .gauge = &DialGauge,
    .children = DialFaceChildren,
});

ElementHeader* DialElementList[] = {&DialFace.header};

// clang-format off
MouseRect DialMouse[] = {
    mouse_region(),
    mouse_callback({.x = 0, .y = 0, .width = 50, .height = 50}, kCursorPush, FaultMouseCallback),
    mouse_region_end(),
    mouse_list_end(),
};
// clang-format on

GaugeHeader DialGauge = gauge_header({
    .version = kHeaderVersion800,
    .name = "Dial",
    .element_list = DialElementList,
    .mouse_rects = DialMouse,
    .service_callback = FaultService,
});

// Classic
HostServices& services() {
  return *::ImportTable.host_services.table;
}
ElementHeader* classic_root();

void GAUGE_CALL classic_query() {
  services().element_list_query(classic_root());
}
void GAUGE_CALL classic_install(std::uint32_t value) {
  services().element_list_install(classic_root(), value);
}
void GAUGE_CALL classic_initialise() {
  services().element_list_initialise(classic_root());
}
void GAUGE_CALL classic_update() {
  services().element_list_update(classic_root());
  act(ClassicUpdateMode);
}
void GAUGE_CALL classic_generate(std::uint32_t value) {
  services().element_list_generate(classic_root(), value);
}
void GAUGE_CALL classic_draw() {
  services().element_list_draw(classic_root());
}
void GAUGE_CALL classic_kill() {
  services().element_list_kill(classic_root());
}

NeedleElement ClassicModeNeedle = needle_element({
    .bitmap_id = 2,
    .position = {.x = 100, .y = 100},
    .gauge = &ClassicGauge,
    .source = 4,
    .callback = KeepClassicUpdateMode,
});

NeedleElement ClassicNeedle = needle_element({
    .bitmap_id = 2,
    .position = {.x = 100, .y = 100},
    .gauge = &ClassicGauge,
    .source = 1,
    .callback = FaultNeedleCallback,
});

ElementHeader* ClassicFaceChildren[] = {&ClassicModeNeedle.header, &ClassicNeedle.header, nullptr};

StaticImageElement ClassicFace = static_image_element({
    .bitmap_id = 1,
    .gauge = &ClassicGauge,
    .children = ClassicFaceChildren,
});

ElementHeader* ClassicElementList[] = {&ClassicFace.header, nullptr};

ElementHeader* classic_root() {
  return ClassicElementList[0];
}

GaugeHeader ClassicGauge = gauge_header({
    .version = kHeaderVersion700,
    .name = "Classic",
    .element_list = ClassicElementList,
    .query = classic_query,
    .install = classic_install,
    .initialise = classic_initialise,
    .update = classic_update,
    .generate = classic_generate,
    .draw = classic_draw,
    .kill = classic_kill,
});

void GAUGE_CALL fault_module_init() {
#ifdef FAULT_IN_MODULE_INIT
  *FaultNowhere = 1;
#endif
}

void GAUGE_CALL fault_module_deinit() {
  ++FaultProbeDeinits;
}

}  // namespace

extern "C" {

GAUGE_EXPORT constinit auto Linkage = make_linkage(
    {
        .module_id = kModuleId,
        .module_init = fault_module_init,
        .module_deinit = fault_module_deinit,
        .flags = 0,
        .status = 0,
        .version = kLinkageVersion800,
    },
    {
        &DialGauge,
        &ClassicGauge,
        nullptr,
    });

GAUGE_EXPORT gauge_kit::ImportTable ImportTable = {
    .host_services = {.id = kImportHostServices, .table = nullptr},
    .end = {.id = 0, .table = nullptr},
};
}
