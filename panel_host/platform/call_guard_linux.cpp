// Linux side of the call guard: crash signals on an alternate stack and a
// watchdog thread's signal, both leaving the module's code by siglongjmp to
// the outermost guarded call of the thread.
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/call_guard.h"

namespace gauge_platform {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Large enough for the handlers and the C library's own use of the frame.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr std::size_t kSmallestUsableStack = 16 * 1024;

template <class Field>
Field load(const Field& field) {
  return std::atomic_ref<Field>(const_cast<Field&>(field)).load(std::memory_order_acquire);
}

// The calling thread's guard: where its outermost guarded call waits, and
// the guard watching it. Read by the signal handlers.
struct ThreadGuard {
  sigjmp_buf* jump = nullptr;
  CallGuard::State* guard = nullptr;
  volatile sig_atomic_t signal = 0;
};
thread_local ThreadGuard t_thread;

struct sigaction g_previous[std::size(kCrashSignals)];
int g_timeout_signal = 0;
std::once_flag g_handlers_installed;

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// From a handler of `signal` (0: not from a handler).
[[noreturn]] void leave_call(CallEnding ending, int signal) {
  ThreadGuard& thread = t_thread;
  thread.signal = ending == CallEnding::Crashed ? signal : 0;
  // The handler was entered with its signal blocked; the jump does not
  // restore the mask (the guard saves none: that would cost a system call
  // per call).
  if (signal != 0) unblock(signal);
  siglongjmp(*thread.jump, static_cast<int>(ending));
}

// A crash that is not a module's: the handler that was there before, or the
// system's default.
void pass_on(int signal, siginfo_t* info, void* context) {
  const auto at = std::find(std::begin(kCrashSignals), std::end(kCrashSignals), signal);
  const struct sigaction& previous = g_previous[at - std::begin(kCrashSignals)];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
      previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // A fault of the processor happens again on return; a sent signal is sent again.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

bool in_module_code(const ThreadGuard& thread);

void on_crash(int signal, siginfo_t* info, void* context) {
  if (in_module_code(t_thread)) leave_call(CallEnding::Crashed, signal);
  pass_on(signal, info, context);
}

void on_timeout(int, siginfo_t*, void*);

void install_handlers() {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action = {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kCrashSignals[i], &action, &g_previous[i]);
  }
  g_timeout_signal = SIGRTMIN;
  struct sigaction action = {};
  action.sa_sigaction = on_timeout;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(g_timeout_signal, &action, nullptr);
}

}  // namespace

struct CallGuard::State {
  std::atomic<CallClock*> clock;
  pthread_t thread = pthread_self();
  // The sequence number of the call the watchdog gave up on.
  std::atomic<std::uint32_t> expired{0};
  std::unique_ptr<char[]> alternate_stack;
  stack_t previous_stack{};
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::uint32_t rewatched = 0;  // times watch() was called
  std::thread watchdog;

  explicit State(CallClock& watched) : clock(&watched) {}
  void watch_calls();
};

namespace {

bool in_module_code(const ThreadGuard& thread) {
  if (thread.jump == nullptr) return false;
  if (thread.guard == nullptr) return true;
  return load(thread.guard->clock.load()->in_host) == 0;
}

void on_timeout(int signal, siginfo_t*, void*) {
  const ThreadGuard& thread = t_thread;
  if (thread.jump == nullptr || thread.guard == nullptr) return;
  const CallClock& clock = *thread.guard->clock.load();
  // The call the watchdog meant may have returned since.
  if (load(clock.active) == 0 || load(clock.sequence) != thread.guard->expired.load()) return;
  leave_call(CallEnding::TimedOut, signal);
}

}  // namespace

void CallGuard::State::watch_calls() {
  std::unique_lock lock(mutex);
  while (!stopping) {
    const CallClock& watched = *clock.load();
    const std::uint32_t timeout = load(watched.timeout_ms);
    // Looks ten times per timeout: a call is given up within 10 % of it.
    const auto period = std::chrono::milliseconds(timeout == 0 ? 1000 : std::clamp(timeout / 10, 10u, 250u));
    const std::uint32_t seen = rewatched;
    if (wake.wait_for(lock, period, [&] { return stopping || rewatched != seen; })) continue;
    if (timeout == 0) continue;
    // The sequence before and after: the fields belong to one call.
    const std::uint32_t sequence = load(watched.sequence);
    const std::uint64_t started = load(watched.started_ms);
    const bool active = load(watched.active) != 0;
    if (!active || load(watched.sequence) != sequence || expired.load() == sequence) continue;
    if (monotonic_ms() - started < timeout) continue;
    expired.store(sequence);
    pthread_kill(thread, g_timeout_signal);
  }
}

GuardAbilities guard_abilities() {
  return {.crashes = true, .timeouts = true};
}

CallGuard::CallGuard(CallClock& clock) : state_(std::make_unique<State>(clock)) {
  std::call_once(g_handlers_installed, install_handlers);
  // A stack overflow can only be handled on another stack. One already set
  // up (a sanitizer's) serves as well.
  stack_t current{};
  sigaltstack(nullptr, &current);
  if ((current.ss_flags & SS_DISABLE) != 0 || current.ss_size < kSmallestUsableStack) {
    state_->alternate_stack = std::make_unique<char[]>(kAlternateStackSize);
    stack_t ours{};
    ours.ss_sp = state_->alternate_stack.get();
    ours.ss_size = kAlternateStackSize;
    state_->previous_stack = current;
    sigaltstack(&ours, nullptr);
  }
  state_->expired.store(load(clock.sequence) - 1);
  t_thread.guard = state_.get();
  state_->watchdog = std::thread([state = state_.get()] { state->watch_calls(); });
}

CallGuard::~CallGuard() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->watchdog.join();
  if (t_thread.guard == state_.get()) t_thread.guard = nullptr;
  if (state_->alternate_stack) {
    stack_t current{};
    sigaltstack(nullptr, &current);
    // Only while ours is in place and not in use.
    if (current.ss_sp == state_->alternate_stack.get() && (current.ss_flags & SS_ONSTACK) == 0) {
      stack_t previous = state_->previous_stack;
      if (previous.ss_sp == nullptr) previous.ss_flags = SS_DISABLE;
      sigaltstack(&previous, nullptr);
    } else {
      (void)state_->alternate_stack.release();  // still the thread's: it must stay
    }
  }
}

void CallGuard::watch(CallClock& clock) {
  {
    std::lock_guard lock(state_->mutex);
    state_->expired.store(load(clock.sequence) - 1);
    state_->clock.store(&clock);
    ++state_->rewatched;
  }
  // Its timeout may be another: the watchdog's period follows it.
  state_->wake.notify_all();
}

CallOutcome run_guarded(void (*body)(void*), void* context) {
  ThreadGuard& thread = t_thread;
  if (thread.jump != nullptr) {
    body(context);
    return {CallEnding::Returned, 0};
  }
  sigjmp_buf jump;
  // No signal mask saved: sigsetjmp(…, 1) costs a system call per call.
  const int ending = sigsetjmp(jump, 0);
  if (ending != 0) {
    t_thread.jump = nullptr;
    return {static_cast<CallEnding>(ending), t_thread.signal};
  }
  thread.jump = &jump;
  body(context);
  thread.jump = nullptr;
  return {CallEnding::Returned, 0};
}

void abandon_guarded_call() {
  if (t_thread.jump == nullptr) std::abort();  // not inside a guarded call: a bug of the host
  leave_call(CallEnding::Abandoned, 0);
}

std::uint64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    case SIGKILL:
      return "SIGKILL";
    case SIGTERM:
      return "SIGTERM";
    case SIGSYS:
      return "SIGSYS";
    case SIGTRAP:
      return "SIGTRAP";
    default:
      break;
  }
  static thread_local char other[24];
  std::snprintf(other, sizeof other, "signal %d", signal);
  return other;
}

}  // namespace gauge_platform
