// The ledger the stand-in sound library counts into; the host exports it.
#pragma once

#include "gauge_sound/ledger.h"
#include "report/json_text.h"

namespace panel_host {

const gauge_sound::Ledger& sound_ledger();

// {"event": "sound", "resident", "loads", "unloads", "terminate_calls"}: what
// the ledger shows now, as the script's `sound` command prints it.
Json sound_event();

}  // namespace panel_host
