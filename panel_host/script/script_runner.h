// Carries out a script against a session: each line parsed into a command
// (or an expectation), its events handed on. `run`, `render --script`, the
// live page's script box and a replay all run scripts through one of these.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "expectation.h"
#include "script_parser.h"
#include "session/session.h"

namespace panel_host {

class ScriptRunner {
 public:
  ScriptRunner(Session& session, EventSink& events) : session_(session), events_(events) {}

  // Carries out one line (`number` is its line number, for expect events);
  // throws ScriptError or SessionError without the line number.
  void run_line(std::string_view text, int number);
  // Carries out every line; throws HostError "NAME:LINE: ..." at the first
  // bad one, after the lines before it have run; a GaugeFault goes on with
  // its location "NAME:LINE".
  void run(std::istream& in, const std::string& name);

  int expects_passed() const { return passed_; }
  int expects_failed() const { return failed_; }
  bool had_expects() const { return passed_ + failed_ > 0; }
  // "N passed, M failed"
  std::string expect_summary() const;

 private:
  // Hands the session's events on, remembering the last click and hover.
  class Watch : public EventSink {
   public:
    Watch(EventSink& next, MouseMemory& mouse) : next_(next), mouse_(mouse) {}
    void on(const SessionEvent& event) override;

   private:
    EventSink& next_;
    MouseMemory& mouse_;
  };

  Session& session_;
  EventSink& events_;
  MouseMemory mouse_;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace panel_host
