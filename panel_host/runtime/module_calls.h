// The host's one way into a module's code: every call of a routine, callback
// or library entry goes through ModuleCalls::call, which names the call in
// the call record and turns a crash, an exception or a call that does not
// return in time into a GaugeFault. A module that faulted is called no more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "call_record.h"
#include "gauge_fault.h"
#include "platform/call_guard.h"

namespace panel_host {

class LoadedModule;

inline constexpr double kDefaultCallTimeout = 10.0;

class ModuleCalls {
 public:
  // Guards the calls of the thread that makes it; the host is driven from there.
  ModuleCalls();
  ~ModuleCalls();
  ModuleCalls(const ModuleCalls&) = delete;
  ModuleCalls& operator=(const ModuleCalls&) = delete;

  // The call being made, or the last one made.
  const CallRecord& record() const { return *record_; }
  // Keeps the record in `storage` from now on (memory shared with another
  // process, say), starting from what it holds now; only between calls.
  void place_record(CallRecord& storage);

  // The longest one call may take, in seconds; 0: no limit.
  void set_timeout(double seconds);
  double timeout() const;

  // The script line being carried out (0: none), for the record.
  void set_script_line(int line) { record_->script_line = line; }

  // Calls `body` (which calls into `module`'s code) as `kind` for `subject`,
  // with `index` the element, mouse rectangle or service id (-1: none), and
  // returns what it returns. Throws GaugeFault when the module crashes,
  // throws or does not return in time, and when it faulted before; the
  // module is then marked as faulted.
  template <class Body>
  auto call(LoadedModule& module, const CallSubject& subject, CallbackKind kind, int index, Body body)
      -> decltype(body());

  // Around host code that a module called (the service table): a crash
  // there is the host's own, not the module's. Not RAII: a fault leaves
  // through here without running destructors.
  std::uint32_t enter_host();
  void leave_host(std::uint32_t was);

 private:
  struct Saved {
    const CallSubject* subject;
    LoadedModule* module;
    CallbackKind callback;
    std::int32_t index;
  };

  template <class Body, class Result>
  struct Frame {
    Body* body;
    ModuleCalls* calls;
    Result result{};

    static void run(void* context);
  };

  static void throw_if_faulted(const LoadedModule& module);
  Saved enter(LoadedModule& module, const CallSubject& subject, CallbackKind kind, int index);
  void leave(const Saved& saved);
  [[noreturn]] void fail(gauge_platform::CallOutcome outcome);
  // From inside a catch block: what was thrown, for the fault.
  void note_exception() noexcept;

  CallRecord own_record_{};
  CallRecord* record_ = &own_record_;
  const CallSubject* subject_ = nullptr;  // of the call being made
  LoadedModule* module_ = nullptr;        // the module of the call being made
  int depth_ = 0;
  std::string thrown_;  // what a call threw, until its outermost call ends
  std::unique_ptr<gauge_platform::CallGuard> guard_;
};

struct NoResult {};

template <class Body, class Result>
void ModuleCalls::Frame<Body, Result>::run(void* context) {
  Frame& frame = *static_cast<Frame*>(context);
  bool threw = false;
  try {
    if constexpr (std::is_same_v<Result, NoResult>)
      (*frame.body)();
    else
      frame.result = (*frame.body)();
  } catch (...) {
    frame.calls->note_exception();
    threw = true;
  }
  // Outside the catch block, so that the exception is done with.
  if (threw) gauge_platform::abandon_guarded_call();
}

template <class Body>
auto ModuleCalls::call(LoadedModule& module, const CallSubject& subject, CallbackKind kind, int index,
                       Body body) -> decltype(body()) {
  using Returned = decltype(body());
  using Result = std::conditional_t<std::is_void_v<Returned>, NoResult, Returned>;
  throw_if_faulted(module);
  const Saved saved = enter(module, subject, kind, index);
  Frame<Body, Result> frame{&body, this};
  const gauge_platform::CallOutcome outcome = gauge_platform::run_guarded(&Frame<Body, Result>::run, &frame);
  if (outcome.ending != gauge_platform::CallEnding::Returned) fail(outcome);
  leave(saved);
  if constexpr (!std::is_void_v<Returned>) return frame.result;
}

}  // namespace panel_host
