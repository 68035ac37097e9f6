// Carries out a script against a session: each line parsed into a command
// (or an expectation), its events handed on. `run`, `render --script`, the
// live page's script box and a replay all run scripts through one of these.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

  // Each failed expect is also told on `out` as one line, in the form of a
  // compiler's message, so that an editor can jump to it:
  // "NAME:LINE: expect 4 angle 270: got 269.887" (NAME: the script `run`
  // read; "line N" for lines run one by one).
  void tell_failures_to(std::ostream& out) { failures_out_ = &out; }

  int expects_passed() const { return passed_; }
  int expects_failed() const { return failed_; }
  bool had_expects() const { return passed_ + failed_ > 0; }
  // The first kMostNamedLines failed lines.
  const std::vector<int>& failed_lines() const { return failed_lines_; }
  // "N passed, M failed", and which lines failed: "… (lines 12, 30)".
  std::string expect_summary() const;

  static constexpr std::size_t kMostNamedLines = 20;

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
  std::vector<int> failed_lines_;
  std::ostream* failures_out_ = nullptr;
  std::string name_;  // of the script `run` reads
};

}  // namespace panel_host
