// `panel-host serve`: a gauge or a panel live in the browser.
#include <filesystem>
#include <iostream>
#include <memory>

#include "command_options.h"
#include "common/host_error.h"
#include "feeds/script_replay.h"
#include "script/script_words.h"
#include "serve/panel_server.h"
#include "serve/supervisor.h"

namespace panel_host {
namespace {

// scale and speed are kept as text and checked in serve, so their errors read like the other
// options'.
struct ServeArguments {
  SourceArguments source;
  ServerSettings server;
  std::string scale = "1";
  std::string speed;  // empty: not given
};

// The options that only make sense together.
void check_pairs(const ServeArguments& arguments) {
  const ServerSettings& server = arguments.server;
  const PlaybackSettings& playback = server.panel.playback;
  if (server.flightgear.empty() != server.protocol.empty())
    throw HostError(server.flightgear.empty()
                        ? "--protocol: give --flightgear udp:[ADDR:]PORT or http://HOST:PORT too"
                        : "--flightgear: give --protocol FILE.xml too");
  std::error_code error;
  // The string test catches the same name even when the file does not exist; equivalent with an
  // error_code reports false rather than throwing when a path is missing.
  if (!playback.replay.empty() && !playback.record.empty() &&
      (playback.replay == playback.record ||
       std::filesystem::equivalent(playback.replay, playback.record, error)))
    throw HostError("--record " + playback.record +
                    ": it is the script --replay plays; record to another file");
  if (playback.replay.empty() && (!arguments.speed.empty() || playback.loop))
    throw HostError(std::string(arguments.speed.empty() ? "--loop" : "--speed") +
                    ": give --replay SCRIPT too");
}

// Checks the source, scale, port, bind address, option pairs and speed in this order, each failure
// a HostError, then hands the settings to serve_supervised and returns its status.
int serve(ServeArguments& arguments, std::ostream& out, std::ostream& messages) {
  ServerSettings& server = arguments.server;
  server.panel.source = read_source(arguments.source, "serve", SourceShape::Source).options;
  server.panel.scale = checked_scale(arguments.scale);
  // 0 is allowed and asks for any free port.
  if (server.port < 0 || server.port > 65535)
    throw HostError("--port " + std::to_string(server.port) +
                    ": expected a port 0 ... 65535 (0: any free one)");
  if (server.bind.empty()) throw HostError("--bind: expected an address");
  check_pairs(arguments);
  if (!arguments.speed.empty()) {
    // Written as a negated range so NaN is rejected; the limits are the replay's kSlowest and
    // kFastest, which the message gives as 1/16 ... 16.
    const double speed = parse_value(arguments.speed, "--speed");
    if (!(speed >= feeds::ScriptReplay::kSlowest && speed <= feeds::ScriptReplay::kFastest))
      throw HostError("--speed " + arguments.speed + ": expected 1/16 ... 16 times");
    server.panel.playback.speed = speed;
  }
  return serve_supervised(server, out, messages);
}

}  // namespace

// The arguments are shared between the parser's bindings and the action lambda; source and server
// are references into them, so the options bind straight to its fields.
CommandEntry add_serve_command(CLI::App& app) {
  auto arguments = std::make_shared<ServeArguments>();
  SourceArguments& source = arguments->source;
  ServerSettings& server = arguments->server;
  CLI::App* command = app.add_subcommand(
      "serve", "Run a gauge (MODULE GAUGE) or a panel (PANEL.cfg) live and serve it to a browser");
  add_source(command, source, SourceShape::Source);
  command->add_option("--port", server.port, "TCP port (default 8088; 0: any free port)");
  command->add_option("--bind", server.bind,
                      "Address to listen on (default 127.0.0.1); beyond loopback a token is needed");
  add_repeatable(command, "--allow-host", server.allowed_hosts,
                 "Another name requests may give in Host: NAME or NAME:PORT (repeatable)");
  command->add_option(
      "--token", server.token,
      "The token every request needs (16+ of A-Z a-z 0-9 - _ . ~), or 'auto' to have one made; "
      "made anyway beyond loopback");
  command->add_flag("--read-only", server.read_only, "Pages watch the panel but cannot drive it");
  add_rate(command, source, "Frames per second, 1 ... 60 (default 18)");
  command->add_option("--scale", arguments->scale,
                      "Picture pixels per gauge pixel or size_mm unit (default 1)");
  add_window(command, source, "A panel's window: section, title or ident");
  command->add_option("--script", server.panel.script, "Script carried out before serving");
  add_gauge_folders(command, source);
  add_strict(command, source);
  add_gauge_timeout(command, source);
  command->add_option(
      "--flightgear", server.flightgear,
      "Live FlightGear feed: http://HOST:PORT (its web server, fgfs --httpd=PORT; knobs write "
      "back) or udp:[ADDR:]PORT (its generic protocol; loopback unless ADDR is given)");
  command->add_option(
      "--protocol", server.protocol,
      "The feed's mapping: a FlightGear generic-protocol file with the host's additions (MAPPING.xml)");
  command->add_option("--record", server.panel.playback.record,
                      "Write every change of the variables to FILE as a script");
  command->add_option("--replay", server.panel.playback.replay,
                      "Play SCRIPT's waits in real time, with play, pause, speed and seek on the page");
  command->add_option("--speed", arguments->speed, "Replay speed, 1/16 ... 16 (default 1)");
  command->add_flag("--loop", server.panel.playback.loop, "Start the replay again at its end");
  return {command, [arguments] { return serve(*arguments, std::cout, std::cerr); }};
}

}  // namespace panel_host
