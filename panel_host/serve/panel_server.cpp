#include "panel_server.h"

#include <pthread.h>

#include <csignal>
#include <stdexcept>

#include "common/host_error.h"
#include "feed_link.h"
#include "feeds/feed.h"
#include "feeds/generic_protocol.h"
#include "http_api.h"
#include "net/access_policy.h"
#include "panel_thread.h"
#include "platform/host_platform.h"
#include "session/event_json.h"
#include "session/sound_ledger.h"
#include "window_streams.h"

namespace panel_host {
namespace {

// SIGINT and SIGTERM are taken by sigwait in the main thread: blocked here
// before any thread starts, so that every thread inherits the mask.
sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

bool is_wildcard(const std::string& address) {
  return address == "0.0.0.0" || address == "::" || address == "[::]";
}

// The feed --flightgear names, read with the --protocol mapping.
std::shared_ptr<FeedLink> open_feed_link(const ServerSettings& options) {
  if (options.flightgear.empty()) return nullptr;
  feeds::GenericProtocol mapping = feeds::read_generic_protocol(options.protocol);
  try {
    return std::make_shared<FeedLink>(feeds::open_feed(options.flightgear, std::move(mapping)));
  } catch (const HostError& error) {
    throw HostError(std::string("--flightgear: ") + error.what());
  }
}

// Who may use the server, checked before anything opens: the token (made
// when needed: beyond loopback one always is) and the host names.
net::ServerConfig server_config(const ServerSettings& options) {
  net::ServerConfig config;
  config.bind_address = options.bind;
  config.port = static_cast<std::uint16_t>(options.port);
  config.read_only = options.read_only;
  config.allowed_hosts = options.allowed_hosts;
  config.token = settled_token(options);
  if (!config.token.empty())
    if (const std::optional<std::string> problem = net::token_problem(config.token))
      throw HostError("--token: " + *problem + " (or 'auto' to have one made)");
  try {
    net::AccessPolicy(config.bind_address, config.port, config.allowed_hosts, config.token);
  } catch (const std::invalid_argument& problem) {
    throw HostError(problem.what());
  }
  // Listening on every address: this machine's own addresses name it too,
  // so that a tablet may open http://ADDRESS:PORT/.
  if (is_wildcard(options.bind))
    for (const std::string& address : gauge_platform::network_addresses())
      config.allowed_hosts.push_back(address);
  return config;
}

std::string url_host(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

std::string settled_token(const ServerSettings& options) {
  if (options.token == kMadeToken || (options.token.empty() && !is_loopback(options.bind)))
    return net::make_token();
  return options.token;
}

bool is_loopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address == "[::1]" || address.starts_with("127.");
}

int serve_until_stopped(const ServerSettings& options, std::ostream& out, std::ostream& messages) {
  net::ServerConfig config = server_config(options);
  ServeSettings settings = options.panel;
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  WindowStreams streams;
  PanelThread panel(streams);
  settings.feed = open_feed_link(options);
  panel.start(settings, messages);

  const std::vector<std::string> own_addresses(
      config.allowed_hosts.begin() + static_cast<std::ptrdiff_t>(options.allowed_hosts.size()),
      config.allowed_hosts.end());
  net::Server server(std::move(config));
  install_api(server, panel, streams, {.read_only = options.read_only});
  try {
    server.start();
  } catch (const net::ServerError& error) {
    throw HostError("--bind " + options.bind + " --port " + std::to_string(options.port) + ": " +
                    error.what());
  }
  if (settings.mirror != nullptr) settings.mirror->port = server.port();
  if (options.announce) out << "serving " << server.url() << std::endl;
  if (!own_addresses.empty()) {
    messages << "panel-host: listening on every address; this machine's are";
    for (const std::string& address : own_addresses)
      messages << " http://" << url_host(address) << ":" << server.port() << "/";
    messages << '\n';
  }
  if (const std::shared_ptr<FeedLink>& feed = settings.feed)
    messages << (feed->name().starts_with("udp:") ? "panel-host: listening for FlightGear on "
                                                  : "panel-host: reading FlightGear's web server at ")
             << feed->name() << "\n";

  // Until a stop signal: once a second, memory that clients which left held
  // goes back to the system.
  net::EventPublisher::Stats streams_seen = streams.stats();
  const timespec second{.tv_sec = 1, .tv_nsec = 0};
  while (sigtimedwait(&signals, nullptr, &second) < 0) {
    const net::EventPublisher::Stats now = streams.stats();
    if (now.clients < streams_seen.clients || now.dropped > streams_seen.dropped)
      gauge_platform::release_free_memory();
    streams_seen = now;
  }

  server.stop();
  streams.close();
  panel.stop();
  out << event_line(sound_report()) << std::endl;
  return 0;
}

}  // namespace panel_host
