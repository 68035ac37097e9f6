// `expect` lines: what a script says a gauge should show, checked against
// what the session has.
#pragma once

#include <optional>
#include <vector>

#include "common/json_text.h"
#include "runtime/gauge_instance.h"
#include "script_words.h"
#include "session/events.h"

namespace panel_host {

struct ExpectOutcome {
  bool passed = false;
  Json expected;
  Json actual;
};

// What the last click or hold and the last hover did, for `expect keys`,
// `expect cursor` and `expect tooltip`.
struct MouseMemory {
  std::optional<std::vector<KeyEvent>> click_keys;
  std::optional<event::Hover> hover;
};

// Checks `expect ...` (the line's arguments) on `instance`, the current one;
// throws ScriptError when the line is malformed or names what the gauge does
// not have.
ExpectOutcome check_expectation(const ScriptLine& line, const GaugeInstance* instance,
                                const MouseMemory& mouse);

// A hover's tooltip as the host shows it: the text record's text, else
// "tooltip ID", else null.
Json tooltip_json(const event::Hover& hover);

}  // namespace panel_host
