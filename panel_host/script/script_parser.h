// The script language's lines as the session's commands: one command per
// line, `#` starting a comment; `expect` lines are the language's own.
#pragma once

#include <string_view>
#include <variant>

#include "script_words.h"
#include "session/commands.h"

namespace panel_host {

// The longest `wait` a script may ask for, in seconds.
inline constexpr double kLongestWait = 86'400.0;

// The usage of every command, one per line, for `run --help`.
extern const char* const kScriptCommandHelp;

// An `expect` line, checked by the runner against what the session shows.
struct ExpectLine {
  ScriptLine words;
};

// What a line says: nothing (a blank line or a comment), a command, or an
// expectation.
using ScriptStep = std::variant<std::monostate, Command, ExpectLine>;

// Throws ScriptError, without the line number, for a line that is not
// well formed.
ScriptStep parse_script_line(std::string_view text);

}  // namespace panel_host
