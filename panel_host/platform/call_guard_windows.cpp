// Windows side of the call guard: exceptions only. A crash in a module ends
// the process as it always did, and a call that never returns is not
// interrupted; a nested call that abandons unwinds to the outermost one as a
// C++ exception of the guard's own.
#include <windows.h>

#include <cstdio>

#include "platform/call_guard.h"

namespace gauge_platform {
namespace {

struct Abandoned {};

thread_local int t_depth = 0;

}  // namespace

struct CallGuard::State {};

GuardAbilities guard_abilities() {
  return {.crashes = false, .timeouts = false};
}

CallGuard::CallGuard(CallClock&) : state_(std::make_unique<State>()) {}

CallGuard::~CallGuard() = default;

void CallGuard::watch(CallClock&) {}

CallOutcome run_guarded(void (*body)(void*), void* context) {
  if (t_depth > 0) {
    body(context);
    return {CallEnding::Returned, 0};
  }
  ++t_depth;
  try {
    body(context);
  } catch (const Abandoned&) {
    --t_depth;
    return {CallEnding::Abandoned, 0};
  }
  --t_depth;
  return {CallEnding::Returned, 0};
}

void abandon_guarded_call() {
  throw Abandoned{};
}

std::uint64_t monotonic_ms() {
  return GetTickCount64();
}

const char* signal_name(int signal) {
  static thread_local char name[24];
  std::snprintf(name, sizeof name, "signal %d", signal);
  return name;
}

}  // namespace gauge_platform
