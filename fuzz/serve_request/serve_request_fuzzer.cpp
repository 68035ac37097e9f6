// Request bodies against a live `serve` of the altimeter, through its HTTP
// API on loopback: the first byte chooses the endpoint, the rest is the body.
// Every answer must be one the API documents; a crash, a sanitizer report or
// another status is a fault. Scripts have their own harness.
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "serve/http_api.h"
#include "serve/panel_thread.h"
#include "serve/window_streams.h"

namespace {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

const char* const kEndpoints[] = {"/api/variables", "/api/mouse", "/api/replay", "/api/night",
                                  "/api/failures"};

struct Server {
  panel_host::WindowStreams streams;
  panel_host::PanelThread panel{streams};
  panel_host::net::Server http{panel_host::net::ServerConfig{}};

  Server() {
    const std::string replay = "/tmp/fuzz_serve_request_" + std::to_string(::getpid()) + ".script";
    std::ofstream(replay) << "set 74 1000\nwait 0.5\nset 74 2000\nwait 0.5\n";
    panel_host::ServeSettings settings;
    settings.source.source = std::string(GAUGES_DIR) + "/Corvel1.gau";
    settings.source.gauge = "Altimetro";
    settings.playback.replay = replay;
    panel.start(settings, std::cerr);
    panel_host::install_api(http, panel, streams, {});
    http.start();
  }
};

Server& server() {
  // Never destroyed: libFuzzer ends the process from within a run.
  static Server* running = new Server();
  return *running;
}

// One POST on a connection of its own; the answer's status and body. Run by
// an event loop, which carries on through the signals libFuzzer's timer sends
// (a blocking read would fail with EINTR).
http::response<http::string_body> post(std::uint16_t port, const std::string& path, const std::string& body) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  http::request<http::string_body> request(http::verb::post, path, 11);
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.set(http::field::content_type, "application/json");
  request.body() = body;
  request.prepare_payload();
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> answer;
  boost::system::error_code failure;
  socket.async_connect(
      {boost::asio::ip::make_address("127.0.0.1"), port}, [&](boost::system::error_code error) {
        if (error) return void(failure = error);
        http::async_write(socket, request, [&](boost::system::error_code written, std::size_t) {
          if (written) return void(failure = written);
          http::async_read(socket, buffer, answer,
                           [&](boost::system::error_code read, std::size_t) { failure = read; });
        });
      });
  io.run();
  if (failure) throw boost::system::system_error(failure);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Server& live = server();
  const std::string path = kEndpoints[data[0] % std::size(kEndpoints)];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  http::response<http::string_body> answer;
  try {
    answer = post(live.http.port(), path, body);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "no answer from %s: %s\n", path.c_str(), error.what());
    std::abort();
  }
  const int status = answer.result_int();
  if (status != 200 && status != 204 && status != 400 && status != 413) {
    std::fprintf(stderr, "%s answered %d: %s\n", path.c_str(), status, answer.body().c_str());
    std::abort();
  }
  return 0;
}
