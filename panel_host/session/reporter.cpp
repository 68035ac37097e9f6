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

void LineReporter::instance_state(const GaugeInstance* instance, int number) {
  if (instance == nullptr) {
    Reporter::instance_state(instance, number);
    return;
  }
  out_ << state_line("update", number, *instance) << '\n';
}

}  // namespace panel_host
