// The script language: one command per line, carried out against a session,
// its events reported through a reporter. `run`, `render --script` and the
// live page's script box all speak it.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "expectation.h"
#include "reporter.h"
#include "session.h"

namespace panel_host {

// The longest `wait` a script may ask for, in seconds.
inline constexpr double kLongestWait = 86'400.0;

// The usage of every command, one per line, for `run --help`.
extern const char* const kScriptCommandHelp;

class ScriptInterpreter {
 public:
  ScriptInterpreter(Session& session, Reporter& reporter) : session_(session), reporter_(reporter) {}

  // Carries out one line (`number` is its line number, for expect events);
  // throws ScriptError without the line number.
  void run_line(std::string_view text, int number);
  // Carries out every line; throws HostError "NAME:LINE: ..." at the first
  // bad one, after the lines before it have run.
  void run(std::istream& in, const std::string& name);

  int expects_passed() const { return passed_; }
  int expects_failed() const { return failed_; }
  bool had_expects() const { return passed_ + failed_ > 0; }
  // "N passed, M failed"
  std::string expect_summary() const;

 private:
  void report_current();
  void report_all();
  void mouse(const ScriptLine& line);

  Session& session_;
  Reporter& reporter_;
  MouseMemory mouse_;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace panel_host
