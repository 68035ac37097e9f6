/*
 * Carries out the bookkeeping around ModuleCalls::call. enter names the call in the call record
 * and starts the clock only for the outermost call. leave puts back the outer call's naming when
 * host code that a module called returns. fail turns a guarded call that did not return normally
 * into a GaugeFault and marks the module with it. The clock fields are written with release stores
 * because the guard watching that clock reads them while the call runs. note_exception keeps a
 * readable text of the first exception a call threw until fail uses it.
 */
#include "module_calls.h"

#include <cxxabi.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "loaded_module.h"

namespace panel_host {
namespace {

// one_line cuts a message longer than this many bytes and adds "..." after it.
constexpr std::size_t kLongestMessage = 400;

// Stores another process may read while the call runs.
template <class Field>
void publish(Field& field, Field value) {
  std::atomic_ref<Field>(field).store(value, std::memory_order_release);
}

std::string type_name(const std::type_info* type) {
  if (type == nullptr) return "an unknown type";
  int status = 0;
  // On success __cxa_demangle returns a malloc'd buffer that is freed below. On failure status is
  // nonzero and the raw mangled name is used instead.
  char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable != nullptr ? readable : type->name();
  std::free(readable);
  return name;
}

// A module's message as part of one line: control characters as spaces, cut
// to a length a terminal shows whole.
std::string one_line(const char* message) {
  std::string line = message != nullptr ? message : "";
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (line.size() > kLongestMessage) {
    std::size_t cut = kLongestMessage;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    line += "...";
  }
  return line;
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

}  // namespace

// The guard starts out watching the object's own record. Index -1 in that record means no element.
ModuleCalls::ModuleCalls() : guard_(std::make_unique<gauge_platform::CallGuard>(own_record_.clock)) {
  own_record_.index = -1;
  set_timeout(kDefaultCallTimeout);
}

ModuleCalls::~ModuleCalls() = default;

void ModuleCalls::place_record(CallRecord& storage) {
  // Copying first carries the timeout, sequence and last call's names over to the new storage. The
  // guard is then pointed at the new clock.
  storage = *record_;
  record_ = &storage;
  guard_->watch(storage.clock);
}

void ModuleCalls::set_timeout(double seconds) {
  // Rounded to whole milliseconds: 2.5 s becomes 2500 and 0 stays 0. Watching the clock again lets
  // the guard pick up the new limit.
  publish(record_->clock.timeout_ms, static_cast<std::uint32_t>(std::lround(seconds * 1000.0)));
  guard_->watch(record_->clock);
}

double ModuleCalls::timeout() const {
  return record_->clock.timeout_ms / 1000.0;
}

std::uint32_t ModuleCalls::enter_host() {
  // The previous flag is returned so that nested enter_host/leave_host pairs each restore what
  // they found.
  const std::uint32_t was = record_->clock.in_host;
  publish(record_->clock.in_host, 1u);
  return was;
}

void ModuleCalls::leave_host(std::uint32_t was) {
  publish(record_->clock.in_host, was);
}

void ModuleCalls::throw_if_faulted(const LoadedModule& module) {
  if (const GaugeFault* fault = module.fault()) throw *fault;
}

ModuleCalls::Saved ModuleCalls::enter(LoadedModule& module, const CallSubject& subject, CallbackKind kind,
                                      int index) {
  CallRecord& record = *record_;
  // The outer call's naming is kept so that leave can restore it when this nested call returns
  // into host code.
  const Saved saved{subject_, module_, record.callback, record.index};
  // Names are copied only when the subject changes.
  if (record.subject.serial != subject.serial) record.subject = subject;
  subject_ = &subject;
  module_ = &module;
  record.callback = kind;
  record.index = index;
  gauge_platform::CallClock& clock = record.clock;
  // From here a crash counts as the module's, not the host's.
  publish(clock.in_host, 0u);
  // Only the outermost call starts the clock and bumps the sequence, so nested calls share its
  // time budget. Example: depth 0 to 1 stamps started_ms, while a callback made during a service
  // call (depth 1 to 2) leaves it alone.
  if (depth_++ == 0) {
    publish(clock.started_ms, gauge_platform::monotonic_ms());
    publish(clock.sequence, clock.sequence + 1);
    publish(clock.active, 1u);
  }
  return saved;
}

void ModuleCalls::leave(const Saved& saved) {
  CallRecord& record = *record_;
  if (--depth_ == 0) {
    // The record keeps naming the last call.
    publish(record.clock.active, 0u);
    return;
  }
  // Back in the host code the module called.
  if (record.subject.serial != saved.subject->serial) record.subject = *saved.subject;
  subject_ = saved.subject;
  module_ = saved.module;
  record.callback = saved.callback;
  record.index = saved.index;
  // Control is back in host code the module called, so a crash from here on is the host's.
  publish(record.clock.in_host, 1u);
}

void ModuleCalls::fail(gauge_platform::CallOutcome outcome) {
  // The thrown fault passes every nested call without running its leave, so all nesting ends here
  // at once.
  depth_ = 0;
  publish(record_->clock.active, 0u);
  FaultKind kind = FaultKind::Threw;
  std::string detail;
  switch (outcome.ending) {
    case gauge_platform::CallEnding::Crashed:
      kind = FaultKind::Crashed;
      detail = gauge_platform::signal_name(outcome.signal);
      break;
    case gauge_platform::CallEnding::TimedOut:
      kind = FaultKind::TimedOut;
      detail = seconds_text(timeout());
      break;
    case gauge_platform::CallEnding::Abandoned:
    case gauge_platform::CallEnding::Returned:
      // A body that threw is abandoned by Frame::run after note_exception has stored its text.
      detail = thrown_.empty() ? "an unknown exception" : thrown_;
      break;
  }
  // Cleared so that the next call's first exception is recorded afresh.
  thrown_.clear();
  GaugeFault fault(*record_, kind, std::move(detail));
  // Once marked, throw_if_faulted refuses every further call into the module.
  if (module_ != nullptr) module_->set_fault(fault);
  throw fault;
}

void ModuleCalls::note_exception() noexcept {
  // The first one counts: an outer call sees it again on its way out.
  if (!thrown_.empty()) return;
  try {
    try {
      // Rethrowing the exception being handled reveals its type. This works only while a catch
      // block is active.
      throw;
    } catch (const std::exception& error) {
      thrown_ = type_name(&typeid(error)) + ": " + one_line(error.what());
    } catch (...) {
      thrown_ = type_name(abi::__cxa_current_exception_type()) + " (not a std::exception)";
    }
  } catch (...) {
    // If building the text itself throws, a fixed text stands in and nothing escapes the noexcept
    // function.
    thrown_ = "an exception";
  }
}

}  // namespace panel_host
