// The ledger the stand-in sound library counts into; the host exports it.
#pragma once

#include "events.h"
#include "gauge_sound/ledger.h"

namespace panel_host {

const gauge_sound::Ledger& sound_ledger();

// What the ledger shows now.
event::Sound sound_report();

}  // namespace panel_host
