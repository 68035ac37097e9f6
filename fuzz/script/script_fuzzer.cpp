// Script lines against a gauge session, as `run` carries them out. The first
// byte chooses the gauge; the rest is the script. A bad line is a HostError
// naming it; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "common/host_error.h"
#include "runtime/host.h"
#include "script/event_lines.h"
#include "script/script_runner.h"
#include "session/session.h"

namespace {

struct GaugeChoice {
  const char* module;
  const char* gauge;
};

const GaugeChoice kGauges[] = {
    {"Corvel1", "WiskeyBmp"},
    {"Corvel1", "Turn"},
    {"Corvel1", "Altimetro"},
    {"Corvel1", "Clock"},
    {"Corvel1", "Gmeter"},
    {"Corvel1", "RadioCompass"},
    {"Corvel1", "CompassNop"},
    {"Corvel1", "Hobb"},
    {"ID_Pelmar_Combo", "ID_Pelmar_Combo"},
    {"ID_Norva_AltimMtr", "ID_Norva_AltimMtr"},
    {"ID_Ombra_Group", "ID_Ombra_Group"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const GaugeChoice& choice = kGauges[data[0] % std::size(kGauges)];
  std::istringstream script(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  panel_host::Host host;
  panel_host::Session session(host, std::string(GAUGES_DIR) + "/" + choice.module + ".gau", choice.gauge);
  std::ostringstream out;
  panel_host::EventLines lines(out);
  panel_host::ScriptRunner runner(session, lines);
  try {
    runner.run(script, "fuzz.script");
  } catch (const panel_host::HostError&) {
  }
  return 0;
}
