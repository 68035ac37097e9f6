/*
 * Turns the record of a failed call into the sentences the host prints: whose code ran, in which
 * routine or callback (with its index), and what went wrong. GaugeFault builds its what() with
 * describe_fault once, at construction, and keeps the record, kind and detail beside it. The
 * script location is set later and appears only in message().
 */
#include "gauge_fault.h"

namespace panel_host {

const char* fault_kind_name(FaultKind kind) {
  switch (kind) {
    case FaultKind::Crashed:
      return "crashed";
    case FaultKind::Threw:
      return "threw";
    case FaultKind::TimedOut:
      return "timed_out";
  }
  return "unknown";
}

std::string call_subject_text(const CallSubject& subject) {
  // An empty gauge name marks a call to the module's own routines.
  if (subject.gauge[0] == '\0') return std::string("module ") + subject.module;
  return std::string("gauge ") + subject.module + "!" + subject.gauge + " (instance " +
         std::to_string(subject.instance) + ")";
}

std::string callback_text(CallbackKind kind, std::int32_t index) {
  // By enumerator order, LibraryLoad through ModuleDeinit are the module's own routines. The two
  // library entries get no suffix, because their names already read "library entry (...)".
  const bool routine = kind >= CallbackKind::LibraryLoad && kind <= CallbackKind::ModuleDeinit;
  std::string text = std::string("its ") + callback_name(kind);
  if (kind != CallbackKind::LibraryLoad && kind != CallbackKind::LibraryUnload)
    text += routine ? " routine" : " callback";
  switch (call_index(kind)) {
    case CallIndex::None:
      break;
    case CallIndex::Element:
      text += " (element " + std::to_string(index) + ")";
      break;
    case CallIndex::Rectangle:
      text += " (rectangle " + std::to_string(index) + ")";
      break;
    case CallIndex::Service:
      text += " (service " + std::to_string(index) + ")";
      break;
  }
  return text;
}

std::string describe_fault(const CallRecord& call, FaultKind kind, const std::string& detail) {
  const std::string subject = call_subject_text(call.subject);
  const std::string callback = callback_text(call.callback, call.index);
  switch (kind) {
    case FaultKind::Crashed:
      return subject + " crashed in " + callback + ": " + detail;
    case FaultKind::Threw:
      return subject + " threw an exception in " + callback + ": " + detail;
    case FaultKind::TimedOut:
      // Here the detail is the time limit, giving "within 10 s".
      return subject + " did not return from " + callback + " within " + detail;
  }
  // Reached only for a kind outside the enumerators.
  return subject + " failed in " + callback;
}

GaugeFault::GaugeFault(const CallRecord& call, FaultKind kind, std::string detail)
    : std::runtime_error(describe_fault(call, kind, detail)),
      call_(call),
      kind_(kind),
      detail_(std::move(detail)) {}

std::string GaugeFault::message() const {
  // The location and its ": " are added in front only once a location has been set.
  return location_.empty() ? std::string(what()) : location_ + ": " + what();
}

}  // namespace panel_host
