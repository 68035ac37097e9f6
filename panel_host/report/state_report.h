// The host's state of a gauge instance's elements, for `run`.
#pragma once

#include <string>
#include <string_view>

#include "json_text.h"
#include "runtime/gauge_instance.h"

namespace panel_host {

Json element_state_json(const ElementState& state, int index);
Json instance_state_json(const GaugeInstance& instance);

// The same text as json_line(element_state_json(state, index)) and
// json_line(instance_state_json(instance)), written directly: an update line
// costs a few times the update pass instead of many.
void append_element_state(std::string& out, const ElementState& state, int index);
void append_instance_state(std::string& out, const GaugeInstance& instance);

// `run`'s update line: {"event": EVENT, "instance": NUMBER, "elements": [STATE, ...]}.
std::string state_line(std::string_view event, int number, const GaugeInstance& instance);

}  // namespace panel_host
