// A check by hand against a real FlightGear, not part of the suite:
//   fgfs ... --httpd=8080 --telnet=5501 --generic=socket,out,20,127.0.0.1,5500,udp,panel-vars
//   flightgear_feed_check examples/flightgear/panel-vars.xml http://127.0.0.1:8080 udp:5500 --telnet 5501
// With --clock-variable ID, the mapping has a chunk feeding ID from /sim/time/steady-clock-sec
// (FlightGear's clock at the frame, UTC seconds of the day), and the check
// measures each feed's lag from FlightGear's frame to the decoded value.
// Opens each feed, waits until it is live, prints its status and variables,
// turns the altimeter knob both ways (web server), then, over FlightGear's
// telnet interface, pauses it to compare the feeds' variables (the same
// property values: they must be equal) and watches the feeds while paused,
// and measures the lag from a property set to each feed's decoded value.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "common/host_error.h"
#include "feeds/feed.h"

using namespace panel_host::feeds;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kSettingInhg = 76;

void print_status(const FeedStatus& status) {
  fmt::print("{}: {}{}, {} records, {:.1f}/s, age {}, sim lag {}, skipped {} ({}), dropped {}, sender {}{}\n",
             status.source, feed_state_name(status.state), status.paused ? " (paused)" : "", status.records,
             status.records_per_second, status.age ? fmt::format("{:.3f} s", *status.age) : "-",
             status.sim_lag ? fmt::format("{:.3f} s", *status.sim_lag) : "-", status.skipped,
             status.last_skip, status.dropped, status.sender,
             status.problem.empty() ? "" : ", problem: " + status.problem);
}

// The feed's newest value of each variable, kept up to date by polling.
struct Watched {
  std::unique_ptr<Feed> feed;
  std::map<std::uint32_t, double> variables;
  // Takes what arrived; `seen` is told of each record once the variables hold it.
  void take(const std::function<void(const DecodedRecord&)>& seen = {}) {
    while (std::optional<DecodedRecord> record = feed->poll()) {
      for (const VariableValue& value : record->values) variables[value.id] = value.value;
      if (seen) seen(*record);
    }
  }
};

class Telnet {
 public:
  explicit Telnet(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
      throw panel_host::HostError(fmt::format("telnet port {}: {}", port, std::strerror(errno)));
  }
  ~Telnet() { ::close(socket_); }
  void send(const std::string& line) {
    const std::string text = line + "\r\n";
    if (::write(socket_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw panel_host::HostError("telnet: cannot write");
    char reply[512];
    [[maybe_unused]] const ssize_t got = ::recv(socket_, reply, sizeof reply, MSG_DONTWAIT);
  }

 private:
  int socket_;
};

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 3) {
    std::cerr << "usage: flightgear_feed_check MAPPING.xml SOURCE... [--telnet PORT] [--samples N]\n";
    return 2;
  }
  std::vector<Watched> feeds;
  std::optional<std::uint16_t> telnet_port;
  int samples = 40;
  std::optional<std::uint32_t> clock_variable;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--telnet" && i + 1 < argc) {
      telnet_port = static_cast<std::uint16_t>(std::stoi(argv[++i]));
    } else if (argument == "--clock-variable" && i + 1 < argc) {
      clock_variable = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (argument == "--samples" && i + 1 < argc) {
      samples = std::stoi(argv[++i]);
    } else {
      feeds.push_back({open_feed(argument, read_generic_protocol(argv[1])), {}});
    }
  }

  for (Watched& watched : feeds) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (watched.feed->status().state != FeedState::live && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(1500ms);
    watched.take();
    print_status(watched.feed->status());
    for (const auto& [id, value] : watched.variables) fmt::print("  {:4} = {}\n", id, value);
  }

  for (Watched& watched : feeds) {
    // Each knob of the demo panel one way and back.
    const std::pair<std::uint32_t, const char*> presses[] = {{65883, "Altimetro"},
                                                             {65884, "Altimetro"},
                                                             {65883, "ID_Norva_AltimMtr"},
                                                             {65884, "ID_Norva_AltimMtr"},
                                                             {65877, "WiskeyBmp"},
                                                             {65878, "WiskeyBmp"},
                                                             {65658, "Clock"},
                                                             {65657, "Clock"}};
    for (const auto& [key, gauge] : presses) {
      watched.feed->press(key, gauge);
      std::this_thread::sleep_for(700ms);
      for (const WriteOutcome& outcome : watched.feed->take_write_outcomes())
        fmt::print("{}: write {} ({} {}) {} {} = {}{}{}\n", watched.feed->name(), outcome.write,
                   outcome.binding, outcome.key_event, write_stage_name(outcome.stage), outcome.property,
                   outcome.value ? property_value_text(*outcome.value) : "-",
                   outcome.answer ? ", FlightGear: " + property_value_text(*outcome.answer) : "",
                   outcome.reason.empty() ? "" : ", " + outcome.reason);
    }
  }

  if (clock_variable) {
    // Same machine, same clock: the time of day now less FlightGear's at the frame.
    std::map<std::string, std::vector<double>> frame_lags;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      for (Watched& watched : feeds)
        watched.take([&](const DecodedRecord& record) {
          for (const VariableValue& value : record.values)
            if (value.id == *clock_variable) {
              const double now = std::fmod(
                  std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(),
                  86400.0);
              frame_lags[watched.feed->name()].push_back((now - value.value) * 1000.0);
            }
        });
      std::this_thread::sleep_for(200us);
    }
    for (const auto& [name, values] : frame_lags)
      fmt::print(
          "{}: lag from FlightGear's frame to the decoded value over {} records: median {:.1f} ms, "
          "95th {:.1f} ms, min {:.1f} ms, max {:.1f} ms\n",
          name, values.size(), percentile(values, 0.5), percentile(values, 0.95), percentile(values, 0),
          percentile(values, 1));
  }

  if (!telnet_port) return 0;
  Telnet telnet(*telnet_port);

  // The same frame through both feeds: the record of each simulation time
  // (UDP) against the web-server feed's variables once that frame's updates
  // are in. They should be equal.
  if (feeds.size() > 1) {
    std::map<double, std::map<std::uint32_t, double>> frames[2];
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      for (std::size_t i = 0; i < 2; ++i)
        feeds[i].take([&](const DecodedRecord& record) {
          if (record.time) frames[i][*record.time] = feeds[i].variables;
        });
      std::this_thread::sleep_for(500us);
    }
    int compared = 0;
    int equal = 0;
    std::map<std::uint32_t, int> differing;
    for (const auto& [time, variables] : frames[0]) {
      const auto other = frames[1].find(time);
      if (other == frames[1].end()) continue;
      ++compared;
      bool same = true;
      for (const auto& [id, value] : variables)
        if (other->second.count(id) == 0 || other->second.at(id) != value) {
          ++differing[id];
          same = false;
        }
      equal += same ? 1 : 0;
    }
    fmt::print("{} frames of both feeds compared: {} identical in every variable\n", compared, equal);
    if (std::getenv("FEED_CHECK_DUMP")) {
      std::multimap<double, std::string> merged;
      for (std::size_t i = 0; i < 2; ++i)
        for (const auto& [time, variables] : frames[i])
          merged.emplace(time, fmt::format("{} 74={} 4={} 607={:.17g} 9000={}", i == 0 ? "web" : "udp",
                                           variables.at(74), variables.at(4), variables.at(607),
                                           variables.count(9000) ? variables.at(9000) : -1));
      int printed = 0;
      for (const auto& [time, line] : merged)
        if (++printed > 200 && printed < 260) fmt::print("    {:.3f} {}\n", time, line);
    }
    // Where the web server's value of a differing variable was the record's.
    int shown = 0;
    for (const auto& [time, variables] : frames[0]) {
      const auto other = frames[1].find(time);
      if (other == frames[1].end() || shown >= 8) continue;
      for (const std::uint32_t id : {74u, 61u}) {
        if (other->second.at(id) == variables.at(id)) continue;
        std::string seen = "never";
        for (const auto& [earlier, record] : frames[1])
          if (record.count(id) && record.at(id) == variables.at(id)) seen = fmt::format("{:.3f}", earlier);
        fmt::print("  at {:.3f} variable {}: {} {}, {} {} (its value at {})\n", time, id,
                   feeds[0].feed->name(), variables.at(id), feeds[1].feed->name(), other->second.at(id),
                   seen);
        ++shown;
      }
    }
    for (const auto& [id, count] : differing) fmt::print("  variable {} differs in {} frames\n", id, count);
  }

  // Paused, FlightGear's web server sends nothing; the feeds say paused, not lost.
  telnet.send("set /sim/freeze/master true");
  telnet.send("set /sim/freeze/clock true");
  std::this_thread::sleep_for(3s);
  for (Watched& watched : feeds) print_status(watched.feed->status());
  telnet.send("set /sim/freeze/clock false");
  telnet.send("set /sim/freeze/master false");
  std::this_thread::sleep_for(1s);

  std::map<std::string, std::vector<double>> lags;
  std::vector<double> differences;  // the second feed's lag less the first's, sample by sample
  std::mt19937 random(22);
  for (int sample = 0; sample < samples; ++sample) {
    const double setting = 29.5 + 0.01 * (sample % 50);
    const auto sent = std::chrono::steady_clock::now();
    telnet.send(fmt::format("set /instrumentation/altimeter/setting-inhg {:.2f}", setting));
    std::vector<bool> seen(feeds.size(), false);
    std::vector<double> lag(feeds.size(), 0);
    while (std::count(seen.begin(), seen.end(), true) < static_cast<long>(feeds.size()) &&
           std::chrono::steady_clock::now() - sent < 5s) {
      for (std::size_t i = 0; i < feeds.size(); ++i) {
        if (seen[i]) continue;
        feeds[i].take();
        const auto found = feeds[i].variables.find(kSettingInhg);
        if (found != feeds[i].variables.end() && std::abs(found->second - setting) < 5e-4) {
          seen[i] = true;
          lag[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
          lags[feeds[i].feed->name()].push_back(lag[i]);
        }
      }
      std::this_thread::sleep_for(200us);
    }
    if (feeds.size() > 1 && seen[0] && seen[1]) differences.push_back(lag[1] - lag[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 300));
  }
  telnet.send("set /instrumentation/altimeter/setting-inhg 29.92");
  for (const auto& [name, values] : lags)
    fmt::print(
        "{}: lag from a telnet set to the decoded value over {} samples: median {:.0f} ms, 95th {:.0f} ms, "
        "min {:.0f} ms, max {:.0f} ms\n",
        name, values.size(), percentile(values, 0.5), percentile(values, 0.95), percentile(values, 0),
        percentile(values, 1));
  if (!differences.empty())
    fmt::print("{} less {}, sample by sample: median {:.1f} ms, 5th {:.1f} ms, 95th {:.1f} ms\n",
               feeds[1].feed->name(), feeds[0].feed->name(), percentile(differences, 0.5),
               percentile(differences, 0.05), percentile(differences, 0.95));
  for (const Watched& watched : feeds) print_status(watched.feed->status());
  return 0;
} catch (const std::exception& error) {
  std::cerr << "flightgear_feed_check: " << error.what() << "\n";
  return 2;
}
