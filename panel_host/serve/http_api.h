// The HTTP side of `serve`: the page's files, a screen page per window, the
// JSON API and the event streams, as routes of a net::Server. Handlers run on
// the server's I/O threads: they read and check a request there and hand
// typed work to the panel thread, which answers it; none waits.
#pragma once

#include "net/http_server.h"
#include "panel_thread.h"
#include "window_streams.h"

namespace panel_host {

struct ApiOptions {
  bool read_only = false;  // told to the page, which then hides its controls
};

// Sets the routes; `panel` must have started (its windows are known).
void install_api(net::Server& server, PanelThread& panel, WindowStreams& streams, const ApiOptions& options);

}  // namespace panel_host
