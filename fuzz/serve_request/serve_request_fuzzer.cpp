// Request bodies against a live `serve` of the altimeter, through its HTTP
// API on loopback: the first byte chooses the endpoint, the rest is the body.
// Every answer must be one the API documents; a crash, a sanitizer report or
// another status is a fault. Scripts have their own harness.
#include <httplib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "serve/http_api.h"
#include "serve/panel_thread.h"

namespace {

const char* const kEndpoints[] = {"/api/variables", "/api/mouse", "/api/replay"};

struct Server {
  panel_host::EventHub events;
  panel_host::PanelThread panel{events};
  httplib::Server http;
  std::thread listener;
  int port = 0;

  Server() {
    const std::string replay = "/tmp/fuzz_serve_request_" + std::to_string(::getpid()) + ".script";
    std::ofstream(replay) << "set 74 1000\nwait 0.5\nset 74 2000\nwait 0.5\n";
    panel_host::ServeSettings settings;
    settings.source.source = std::string(GAUGES_DIR) + "/Corvel1.gau";
    settings.source.gauge = "Altimetro";
    settings.playback.replay = replay;
    panel.start(settings, std::cerr);
    panel_host::install_api(http, panel, events, panel_host::origin_rule("127.0.0.1", 0));
    port = http.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait for the accepting thread.
    listener = std::thread([this] { http.listen_after_bind(); });
  }
};

Server& server() {
  // Never destroyed: libFuzzer ends the process from within a run.
  static Server* running = new Server();
  return *running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Server& live = server();
  const std::string path = kEndpoints[data[0] % std::size(kEndpoints)];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  httplib::Client client("127.0.0.1", live.port);
  const httplib::Result answer = client.Post(path, body, "application/json");
  if (!answer) {
    std::fprintf(stderr, "no answer from %s\n", path.c_str());
    std::abort();
  }
  const int status = answer->status;
  if (status != 200 && status != 204 && status != 400 && status != 413) {
    std::fprintf(stderr, "%s answered %d: %s\n", path.c_str(), status, answer->body.c_str());
    std::abort();
  }
  return 0;
}
