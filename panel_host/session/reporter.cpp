/*
 * Builds the JSON update event for an instance, or for an empty-element placeholder, and writes
 * events to a stream, one per line.
 */
#include "reporter.h"

#include "report/state_report.h"

namespace panel_host {

void Reporter::instance_state(const GaugeInstance* instance, int number) {
  event({{"event", "update"},
         {"instance", number},
         {"elements", instance != nullptr ? instance_state_json(*instance) : Json::array()}});
}

void LineReporter::event(const Json& event) {
  out_ << json_line(event) << '\n';
}

}  // namespace panel_host
