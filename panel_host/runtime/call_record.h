// The call the host is making into a module right now, as one plain record of
// fixed size: which module, gauge, instance and routine, the element, mouse
// rectangle or service it is for, the script line, and when it began. The
// host can keep it anywhere, memory another process reads included, so that
// a call that never returns, or that ends the process, can still be named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/call_guard.h"

namespace panel_host {

// The routine of a module the host calls.
enum class CallbackKind : std::uint8_t {
  None = 0,
  // The module's own: its library's entry and initialisers, Linkage's routines.
  LibraryLoad,
  LibraryUnload,
  ModuleInit,
  ModuleDeinit,
  // A version 700 gauge's lifecycle routines.
  Query,
  Install,
  Initialise,
  Update,
  Generate,
  Draw,
  Kill,
  // A version 800 gauge's service callback; the index is the service id.
  Service,
  // Element callbacks; the index is the element's.
  Needle,
  String,
  Icon,
  SliderX,
  SliderY,
  MovingImageX,
  MovingImageY,
  SpriteX,
  SpriteY,
  SpriteAngle,
  // A mouse rectangle's callback; the index is the rectangle's.
  Mouse,
};

// "needle", "slider x", "update", "service", "mouse", "module init",
// "library entry (loading)", ...
const char* callback_name(CallbackKind kind);

// What the index of a call names: the element, the mouse rectangle or the service.
enum class CallIndex : std::uint8_t { None, Element, Rectangle, Service };
CallIndex call_index(CallbackKind kind);

// Whose code a call runs, copied into the record when the host calls a
// module or instance other than the last one.
struct CallSubject {
  static constexpr std::size_t kNameSize = 64;
  std::uint64_t serial;    // another for every subject the process makes
  char module[kNameSize];  // the module's file name without its extension, cut to fit
  char gauge[kNameSize];   // empty for a module's own routines
  std::int32_t instance;   // 0 for a module's own routines

  // The subject of `module_path`'s gauge `gauge` (empty: the module itself)
  // and instance number `instance`.
  static CallSubject of(const std::string& module_path, const std::string& gauge, int instance);
};

struct CallRecord {
  CallSubject subject;
  CallbackKind callback;
  std::int32_t index;        // element, rectangle or service id; -1 when none
  std::int32_t script_line;  // the script line being carried out; 0 outside a script
  gauge_platform::CallClock clock;
};

static_assert(std::is_trivially_copyable_v<CallRecord> && std::is_standard_layout_v<CallRecord>,
              "the record is copied byte for byte, between processes too");

}  // namespace panel_host
