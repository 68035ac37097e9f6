#include "panel_server.h"

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "common/host_error.h"
#include "feeds/generic_protocol.h"
#include "feeds/script_replay.h"
#include "feeds/udp_feed.h"
#include "http_api.h"
#include "panel_thread.h"
#include "script/script_words.h"
#include "session/event_json.h"
#include "session/sound_ledger.h"

namespace panel_host {
namespace {

constexpr std::size_t kServerThreads = kMostEventClients + 8;

// SIGINT and SIGTERM are taken by sigwait in the main thread: blocked here
// before any thread starts, so that every thread inherits the mask.
sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Sets the variables of the newest record each frame, and tells the page
// how the feed is doing once a second.
FrameSource feed_source(std::shared_ptr<feeds::UdpFeed> feed, PanelThread& panel) {
  return [feed = std::move(feed), &panel,
          next_status = std::chrono::steady_clock::time_point()](Session& session) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (const std::optional<feeds::DecodedRecord> record = feed->poll(now))
      for (const feeds::VariableValue& value : record->values) session.set_variable(value.id, value.value);
    if (now < next_status) return;
    next_status = now + std::chrono::seconds(1);
    const feeds::FeedStats stats = feed->stats(now);
    panel.send_feed_status({{"source", feed->name()},
                            {"records", stats.records},
                            {"records_per_second", stats.records_per_second},
                            {"age", stats.last_record_age ? Json(*stats.last_record_age) : Json(nullptr)},
                            {"skipped", stats.skipped},
                            {"last_skip", stats.last_skip_reason}});
  };
}

}  // namespace

int serve_until_stopped(const ServerSettings& options, std::ostream& out, std::ostream& messages) {
  ServeSettings settings = options.panel;
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  EventHub events;
  PanelThread panel(events);
  std::shared_ptr<feeds::UdpFeed> feed;
  if (!options.flightgear.empty()) {
    feed = std::make_shared<feeds::UdpFeed>(feeds::read_generic_protocol(options.protocol),
                                            feeds::parse_feed_address(options.flightgear));
    settings.frame_sources.push_back(feed_source(feed, panel));
  }
  panel.start(settings, messages);

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // Answers and stream messages go out at once, not held back for more.
  server.set_tcp_nodelay(true);
  // SO_REUSEADDR alone: a port another server listens on is refused (the
  // library's default also sets SO_REUSEPORT, which would share it).
  server.set_socket_options([](socket_t socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(options.bind);
    if (port < 0) throw HostError("--bind " + options.bind + ": cannot listen there");
  } else if (!server.bind_to_port(options.bind, port)) {
    throw HostError("--bind " + options.bind + " --port " + std::to_string(port) +
                    ": cannot listen there (is the port in use?)");
  }
  install_api(server, panel, events, origin_rule(options.bind, port));
  const bool ipv6 = options.bind.find(':') != std::string::npos;
  out << "serving http://" << (ipv6 ? "[" + options.bind + "]" : options.bind) << ":" << port << "/"
      << std::endl;
  if (feed) messages << "panel-host: listening for FlightGear on " << feed->name() << "\n";

  std::atomic<bool> stopping = false;
  std::thread listener([&] {
    // A server that stops listening by itself ends the command as a signal would.
    if (!server.listen_after_bind() && !stopping) ::kill(::getpid(), SIGTERM);
  });
  int signal = 0;
  sigwait(&signals, &signal);

  stopping = true;
  events.close();
  server.stop();
  listener.join();
  panel.stop();
  out << event_line(sound_report()) << std::endl;
  return 0;
}

}  // namespace panel_host
