// The words of a script line: its command and arguments, and the parsers
// of the numbers they hold.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panel_host {

// A script line that cannot be carried out; `what()` says why, the runner
// prefixes "line N: ".
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

struct ScriptLine {
  std::string command;
  std::vector<std::string> arguments;
  std::vector<bool> quoted;  // per argument: it was written "in quotes"
};

// Splits on blanks; a word in double quotes keeps its blanks (a backslash
// before a quote or a backslash stands for it). A word that starts with '#'
// outside quotes starts a comment, to the end of the line. An empty command
// means a blank line or a comment.
ScriptLine split_script_line(std::string_view line);

// Argument parsers; each throws ScriptError naming the argument and the fault.
double parse_value(const std::string& text, const char* what);
std::int64_t parse_integer(const std::string& text, const char* what, std::int64_t min, std::int64_t max);
// A decimal number, 0x hex, nan, inf or -inf.
double parse_number(const std::string& text, const char* what);
// A finite number of seconds in 0 ... max.
double parse_seconds(const std::string& text, const char* what, double max);

void expect_arguments(const ScriptLine& line, std::size_t min, std::size_t max, const char* usage);

}  // namespace panel_host
