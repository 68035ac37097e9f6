// A gauge's own fault: a call into its module crashed, threw or did not
// return in time. The host names the module, gauge, instance and routine,
// and the command line exits with status 3.
#pragma once

#include <stdexcept>
#include <string>

#include "call_record.h"

namespace panel_host {

enum class FaultKind : std::uint8_t {
  Crashed,   // detail: the signal, "SIGSEGV"
  Threw,     // detail: "std::runtime_error: MESSAGE", or "int (not a std::exception)"
  TimedOut,  // detail: the limit, "10 s"
};

// "crashed", "threw" or "timed_out".
const char* fault_kind_name(FaultKind kind);

class GaugeFault : public std::runtime_error {
 public:
  GaugeFault(const CallRecord& call, FaultKind kind, std::string detail);

  // The call as it stood when it failed.
  const CallRecord& call() const { return call_; }
  FaultKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

  // Where in a script: "FILE:LINE", set by whoever knows the file; empty
  // outside a script.
  const std::string& location() const { return location_; }
  void set_location(std::string location) { location_ = std::move(location); }

  // The line the front ends print after "panel-host: ": the location, then
  // what(): "FILE:LINE: gauge M!G (instance K) crashed in its needle callback
  // (element 1): SIGSEGV".
  std::string message() const;

 private:
  CallRecord call_;
  FaultKind kind_;
  std::string detail_;
  std::string location_;
};

// what() of a fault: "gauge M!G (instance K) crashed in its needle callback
// (element 1): SIGSEGV", "module M threw an exception in its module init
// routine: std::runtime_error: MESSAGE", "gauge M!G (instance K) did not
// return from its update callback within 10 s".
std::string describe_fault(const CallRecord& call, FaultKind kind, const std::string& detail);

// "gauge M!G (instance K)" or "module M".
std::string call_subject_text(const CallSubject& subject);

// "its needle callback (element 1)", "its module init routine", ...
std::string callback_text(CallbackKind kind, std::int32_t index);

}  // namespace panel_host
