/*
 * Runs script lines against a session. Command lines go to Session::apply through a Watch, which
 * records the last click's key events and the last hover into mouse_ before passing each event on.
 * Expect lines are checked against the current instance and that memory, then counted and sent as
 * Expectation events, and may be written to a failure stream. run numbers lines from 1 and turns
 * errors into "NAME:LINE:" messages. Counts and mouse memory carry over between every run and
 * run_line call on one runner.
 */
#include "script_runner.h"

#include "common/host_error.h"
#include "common/text_lines.h"

namespace panel_host {
namespace {

// Strips blanks and CR at both ends, so "  expect 4 angle 270\r" gives "expect 4 angle 270". An
// all-blank line gives an empty view.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Each Click replaces the remembered keys and each Hover the remembered hover. An event of the
// other kind leaves the earlier one in place for later expect lines.
void ScriptRunner::Watch::on(const SessionEvent& event) {
  if (const auto* click = std::get_if<event::Click>(&event)) mouse_.click_keys = click->key_events;
  if (const auto* hover = std::get_if<event::Hover>(&event)) mouse_.hover = *hover;
  next_.on(event);
}

void ScriptRunner::run_line(std::string_view text, int number) {
  const ScriptStep step = parse_script_line(text);
  if (const auto* command = std::get_if<Command>(&step)) {
    // A Watch is built for each command, but it writes through a reference to mouse_, so what it
    // records outlives the line.
    Watch watch(events_, mouse_);
    // The call record names the line while its calls run, and keeps it
    // when one faults.
    ModuleCalls& calls = session_.host().calls();
    calls.set_script_line(number);
    session_.apply(*command, watch);
    calls.set_script_line(0);
  } else if (const auto* expect = std::get_if<ExpectLine>(&step)) {
    // When check_expectation throws for a malformed line, neither counter moves and no event is
    // sent.
    ExpectOutcome outcome = check_expectation(expect->words, session_.current(), mouse_);
    ++(outcome.passed ? passed_ : failed_);
    std::string failure;
    if (!outcome.passed) {
      // failed_ counts every failure, but only the first kMostNamedLines line numbers are kept.
      if (failed_lines_.size() < kMostNamedLines) failed_lines_.push_back(number);
      if (failures_out_ != nullptr)
        failure = (name_.empty() ? "line " + std::to_string(number) : name_ + ":" + std::to_string(number)) +
                  ": " + std::string(trimmed(text)) + ": got " + json_line(outcome.actual);
    }
    events_.on(
        event::Expectation{number, outcome.passed, std::move(outcome.expected), std::move(outcome.actual)});
    // The failure line is written only after the Expectation event has gone to the sink.
    if (!failure.empty()) *failures_out_ << failure << std::endl;
  }
}

// run_line reads name_ when it builds its failure texts.
void ScriptRunner::run(std::istream& in, const std::string& name) {
  name_ = name;
  std::string text;
  auto failed = [&](int number, const char* message) {
    return HostError(name + ":" + std::to_string(number) + ": " + message);
  };
  // The loop ends when read_text_line reports no more input. An over-long line throws LineTooLong
  // inside the try, so it is reported with its number.
  for (int number = 1;; ++number) {
    try {
      if (!read_text_line(in, text)) break;
      run_line(text, number);
    } catch (const ScriptError& error) {
      throw failed(number, error.what());
    } catch (const SessionError& error) {
      throw failed(number, error.what());
    } catch (const LineTooLong& error) {
      throw failed(number, error.what());
    } catch (GaugeFault& fault) {
      // The fault is caught by non-const reference, so the rethrown object carries the location
      // that was set on it.
      fault.set_location(name + ":" + std::to_string(number));
      throw;
    }
  }
}

std::string ScriptRunner::expect_summary() const {
  std::string summary = std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed";
  if (failed_lines_.empty()) return summary;
  summary += failed_lines_.size() == 1 ? " (line " : " (lines ";
  for (std::size_t i = 0; i < failed_lines_.size(); ++i)
    summary += (i == 0 ? "" : ", ") + std::to_string(failed_lines_[i]);
  // When more lines failed than were kept, the list ends in ", ...)"; for example, 25 failures
  // with 20 lines named.
  return summary + (failed_lines_.size() < static_cast<std::size_t>(failed_) ? ", ...)" : ")");
}

}  // namespace panel_host
