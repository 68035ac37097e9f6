// Calls into gauge modules that cannot take the host down with them: a crash
// in the module (a bad access, a bad instruction, a division by zero, an
// abort, a stack overflow) or a call that does not return in time ends the
// call, not the process, and the caller learns which it was.
#pragma once

#include <cstdint>
#include <memory>

namespace gauge_platform {

// Where the calls of one thread stand, as plain fields that another thread
// (the watchdog) or another process can read: the caller writes them with
// atomic stores, release order for `sequence` and `active`.
struct CallClock {
  alignas(8) std::uint64_t started_ms;  // monotonic_ms() when the outermost call began
  std::uint32_t sequence;               // outermost calls begun so far
  std::uint32_t active;                 // 1 while an outermost call runs
  std::uint32_t in_host;                // 1 while the module has called back into the host
  std::uint32_t timeout_ms;             // the longest an outermost call may take; 0: no limit
};

// How a guarded call ended.
enum class CallEnding : std::uint8_t {
  Returned = 0,
  Crashed = 1,    // a crash signal in module code
  TimedOut = 2,   // still running after the clock's timeout
  Abandoned = 3,  // abandon_guarded_call() from inside it
};

struct CallOutcome {
  CallEnding ending;
  int signal;  // the crash's signal number, 0 otherwise
};

// What this platform's guard catches besides exceptions, for the docs and
// the tests: Linux catches both, Windows neither.
struct GuardAbilities {
  bool crashes;
  bool timeouts;
};
GuardAbilities guard_abilities();

// Makes the calls of the thread that creates it guarded: the crash handlers
// (installed once per process, chained to the handlers that were there, which
// still get every crash outside module code), an alternate stack for this
// thread so that a stack overflow can be caught, and a watchdog that
// interrupts an outermost call running longer than the clock's timeout. The
// guard watches one clock at a time, which must outlive it or be replaced.
class CallGuard {
 public:
  explicit CallGuard(CallClock& clock);
  ~CallGuard();
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

  // Watches `clock` from now on, with the timeout it has now; only between
  // calls.
  void watch(CallClock& clock);

  struct State;  // the platform's own

 private:
  std::unique_ptr<State> state_;
};

// Runs body(context). The outermost guarded call of a thread returns here
// when the body crashes, times out or abandons; a nested one (a module that
// called the host, which called the module again) simply runs the body, and
// what ends it ends the outermost call. Nothing between the two may need its
// destructor run.
CallOutcome run_guarded(void (*body)(void*), void* context);

// From inside a guarded call: ends the outermost one with CallEnding::Abandoned.
[[noreturn]] void abandon_guarded_call();

// A steady clock in milliseconds, the same for every process of the system;
// coarse (a few milliseconds) and cheap.
std::uint64_t monotonic_ms();

// "SIGSEGV", "SIGBUS", ...; "signal N" for others.
const char* signal_name(int signal);

}  // namespace gauge_platform
