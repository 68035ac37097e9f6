// serve as two processes: a supervisor that holds nothing of the panel, and a
// worker that runs everything serve does (the session, its modules, the
// HTTP server). When a gauge crashes or hangs, the worker answers, tells
// every page, and asks to be replaced; when a worker dies outright, its call
// record names the gauge it died in. Either way the supervisor starts a new
// worker on the same port with the same token, variables, failures and
// night, the faulted module set aside until its file changes; pages
// reconnect by themselves.
#pragma once

#include <ostream>

#include "panel_server.h"

namespace panel_host {

// As serve_until_stopped, supervised. Returns the exit status.
int serve_supervised(ServerSettings settings, std::ostream& out, std::ostream& messages);

}  // namespace panel_host
