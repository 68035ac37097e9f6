// The smallest module: one gauge, its face. With CALL_NOWHERE_DEFINED it
// also calls a function that nothing defines.
#include "gauge_kit/authoring.h"

namespace {

using namespace gauge_kit;

extern GaugeHeader MinimalGauge;

StaticImageElement MinimalFace = static_image_element({.bitmap_id = 2000, .gauge = &MinimalGauge});

ElementHeader* MinimalList[] = {&MinimalFace.header};

GaugeHeader MinimalGauge =
    gauge_header({.version = kHeaderVersion800, .name = "Minimal", .element_list = MinimalList});

}  // namespace

#ifdef CALL_NOWHERE_DEFINED
extern "C" void GaugeKitNowhereDefined();
void call_nowhere_defined() {
  GaugeKitNowhereDefined();
}
#endif

GAUGE_KIT_MODULE(kLinkageVersion800, &MinimalGauge);
