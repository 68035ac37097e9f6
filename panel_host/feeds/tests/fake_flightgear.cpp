/*
 * Stands in for FlightGear's websocket property server by replaying a recorded session. The
 * recording is read once and grouped into frames by simulation time. All socket and timer handlers
 * run on one I/O thread, and stop, start and value_of reach that thread through run_here, which
 * posts the work and waits. A timer plays each frame at its recorded time, scaled by speed, into
 * state_, then sends every listening client the recorded texts for its paths plus fresh messages
 * for paths that clients set. Options can leave connections unanswered or silent, send first
 * values, and pause the simulation or close clients after some frames.
 */
#include "fake_flightgear.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cmath>
#include <deque>
#include <fstream>
#include <future>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

namespace panel_host::feeds::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

// One message FlightGear sent in the recorded session.
struct RecordedMessage {
  std::string path;
  FakeProperty property;
  // The whole JSON message as received, sent on unchanged when its frame plays.
  std::string text;
};

struct RecordedFrame {
  double t = 0;   // seconds since the recorder started
  double ts = 0;  // the frame's simulation time
  // Indexes into Recording::messages, in arrival order.
  std::vector<std::size_t> messages;
};

struct Recording {
  std::vector<RecordedMessage> messages;
  std::vector<RecordedFrame> frames;
  std::vector<std::string> texts;
};

// The JSON text between "key": and the next ,"
std::string raw_value(const std::string& text, const std::string& key) {
  // Keeps the value exactly as written, so a recorded 1.50 stays 1.50 instead of being reparsed to
  // 1.5. An absent key gives an empty string, and a value with no key after it runs to the end of
  // the text.
  const std::string start = "\"" + key + "\":";
  const auto at = text.find(start);
  if (at == std::string::npos) return {};
  const auto from = at + start.size();
  return text.substr(from, text.find(",\"", from) - from);
}

const Recording& recording() {
  // A function-local static, so the file is read and parsed once per process, on first use.
  static const Recording loaded = [] {
    Recording recording;
    std::ifstream in(FLIGHTGEAR_DIR "/httpd-session.jsonl");
    if (!in) throw std::runtime_error("cannot read " FLIGHTGEAR_DIR "/httpd-session.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      const Json entry = Json::parse(line);
      if (entry["dir"] != "in") continue;
      const std::string text = entry["text"];
      const Json message = Json::parse(text);
      RecordedMessage recorded{
          .path = message["path"],
          .property = {.name = message["name"], .type = message["type"], .value = raw_value(text, "value")},
          .text = text};
      const double ts = message["ts"];
      // Consecutive messages with the same ts form one frame, timed by its first message's t; a ts
      // that returns after a different one starts a new frame.
      if (recording.frames.empty() || recording.frames.back().ts != ts)
        recording.frames.push_back({.t = entry["t"], .ts = ts, .messages = {}});
      recording.frames.back().messages.push_back(recording.messages.size());
      recording.messages.push_back(std::move(recorded));
      recording.texts.push_back(text);
    }
    return recording;
  }();
  return loaded;
}

// FlightGear writes a path back without index [0].
std::string path_of(std::string node) {
  // Removes every [0], then adds a leading slash; for example, sim[0]/freeze[0]/master becomes
  // /sim/freeze/master, while other indexes such as [1] stay.
  for (std::size_t at; (at = node.find("[0]")) != std::string::npos;) node.erase(at, 3);
  if (!node.starts_with('/')) node.insert(node.begin(), '/');
  return node;
}

// cJSON's numbers: whole ones as %d, tiny or huge ones as %e, the rest as %f.
std::string cjson_number(double value) {
  // For example, 3.0 gives 3, 0.25 gives 0.250000, 2e-7 gives 2.000000e-07, and 5e9, which is
  // whole but beyond 32 bits, gives 5.000000e+09.
  if (value == std::trunc(value) && std::abs(value) < 2147483648.0)
    return fmt::format("{}", static_cast<long long>(value));
  if (std::abs(value) < 1e-6 || std::abs(value) > 1e9) return fmt::format("{:e}", value);
  return fmt::format("{:f}", value);
}

// Per-connection state, held by shared_ptr so that a pending handler keeps it alive after it
// leaves clients_.
struct Client {
  explicit Client(tcp::socket socket) : ws(std::move(socket)) {}
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::vector<std::string> subscriptions;
  std::set<std::string> first_values;  // to send at the next frame
  // Texts waiting to go out; at most one async_write runs at a time, and `writing` says whether
  // one does.
  std::deque<std::string> outbox;
  bool writing = false;
  // closing refuses new sends and closes the connection once the outbox drains; gone marks a
  // socket that was dropped or failed.
  bool closing = false;
  bool gone = false;
  // Frames played to this client, counted for close_after_frames.
  int frames = 0;
};

}  // namespace

class FakeFlightGear::Impl {
 public:
  // Binds loopback port 0 so the system picks a free port, which port_ keeps for start(). The
  // first session and the first accept are set up before the I/O thread starts.
  explicit Impl(FakeFlightGearOptions options)
      : options_(std::move(options)), work_(asio::make_work_guard(io_)), acceptor_(io_), frame_timer_(io_) {
    acceptor_.open(tcp::v4());
    keep_from_children();
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    new_session();
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }

  ~Impl() {
    // Posting the stop lets handlers that are already queued run first; with only the work guard,
    // run() would never return.
    asio::post(io_, [this] { io_.stop(); });
    thread_.join();
  }

  std::uint16_t port() const { return port_; }

  // Closes the acceptor, cancels the frame timer and closes every socket. state_ stays, so
  // value_of still answers while the fake is stopped.
  void stop() {
    run_here([this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      frame_timer_.cancel();
      for (const auto& client : clients_) drop(*client);
      clients_.clear();
      held_.clear();
    });
  }

  void start() {
    run_here([this] {
      acceptor_.open(tcp::v4());
      keep_from_children();
      acceptor_.set_option(tcp::acceptor::reuse_address(true));
      // Binds the same port again, so clients reconnect to the old address, and restarts the
      // recording from its first frame.
      acceptor_.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port_));
      acceptor_.listen();
      new_session();
      accept();
    });
  }

  std::vector<std::string> received() const {
    // received_ is appended on the I/O thread and read from the test's thread.
    const std::lock_guard lock(mutex_);
    return received_;
  }
  int accepted() const { return accepted_; }
  int opened() const { return opened_; }

  std::optional<std::string> value_of(const std::string& path) {
    std::optional<std::string> value;
    // state_ belongs to the I/O thread, so the lookup runs there, with the path normalised the way
    // FlightGear writes it.
    run_here([&] {
      const auto found = state_.find(path_of(path));
      if (found != state_.end()) value = found->second.value;
    });
    return value;
  }

 private:
  // A test may start a program (serve) while the fake runs: the listening
  // socket must not live on in it, or the port stays taken after stop().
  void keep_from_children() { ::fcntl(acceptor_.native_handle(), F_SETFD, FD_CLOEXEC); }

  // Blocks the caller until `work` has run on the I/O thread, which is why capturing by reference
  // holds up. Called from that thread itself, it would wait forever.
  void run_here(const std::function<void()>& work) {
    std::promise<void> done;
    asio::post(io_, [&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  }

  void new_session() {
    const Recording& recorded = recording();
    state_.clear();
    for (const RecordedMessage& message : recorded.messages)
      state_.try_emplace(message.path, message.property);
    // The simulation starts unfrozen, and then options_.extra adds or replaces properties.
    state_["/sim/freeze/master"] = {.name = "master", .type = "bool", .value = "false"};
    for (const auto& [path, property] : options_.extra) state_[path] = property;
    watched_.clear();
    overridden_.clear();
    changed_by_clients_.clear();
    next_frame_ = 0;
    // front() needs a recording with at least one frame.
    ts_ = recorded.frames.front().ts;
    session_start_ = std::chrono::steady_clock::now();
    schedule_frame();
  }

  void accept() {
    acceptor_.async_accept([this](const beast::error_code& error, tcp::socket socket) {
      if (error) return;
      ++accepted_;
      // never_answers keeps the TCP connection open but never does the websocket handshake, so a
      // client waits at the upgrade.
      if (options_.mode == FakeFlightGearOptions::Mode::never_answers) {
        held_.push_back(std::move(socket));
      } else {
        auto client = std::make_shared<Client>(std::move(socket));
        client->ws.async_accept([this, client](const beast::error_code& accept_error) {
          // A failed handshake leaves the client out of clients_, and it is released along with
          // the handler.
          if (accept_error) return;
          ++opened_;
          clients_.push_back(client);
          // The options' junk texts are the first things a new client receives.
          for (const std::string& junk : options_.junk) send(client, junk);
          read(client);
        });
      }
      // Re-armed after every connection; once the acceptor is closed, the error branch ends the
      // loop.
      accept();
    });
  }

  void read(const std::shared_ptr<Client>& client) {
    client->ws.async_read(client->buffer, [this, client](const beast::error_code& error, std::size_t) {
      // A read error, including a closed socket, removes the client, and no further read is
      // queued.
      if (error) return forget(client);
      const std::string text = beast::buffers_to_string(client->buffer.data());
      client->buffer.clear();
      {
        const std::lock_guard lock(mutex_);
        received_.push_back(text);
      }
      // silent mode still records what it receives, but it neither answers nor sends frames.
      if (options_.mode != FakeFlightGearOptions::Mode::silent) command(client, text);
      read(client);
    });
  }

  // FlightGear ignores what it cannot use, and keeps the connection.
  void command(const std::shared_ptr<Client>& client, const std::string& text) {
    // Parsed without exceptions, so bad JSON becomes a discarded value that fails is_object and is
    // ignored.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("command") || !json["command"].is_string()) return;
    const std::string name = json["command"];
    std::vector<std::string> nodes;
    // Both `node` and `nodes` are read, with the single node first.
    if (json.contains("node") && json["node"].is_string()) nodes.push_back(json["node"]);
    if (json.contains("nodes") && json["nodes"].is_array())
      for (const Json& node : json["nodes"])
        if (node.is_string()) nodes.push_back(node);
    for (const std::string& node : nodes) {
      const std::string path = path_of(node);
      if (name == "addListener") {
        // A repeated addListener for the same path is ignored.
        if (std::find(client->subscriptions.begin(), client->subscriptions.end(), path) !=
            client->subscriptions.end())
          continue;
        client->subscriptions.push_back(path);
        // A missing path is made, without a value.
        state_.try_emplace(path,
                           FakeProperty{.name = path.substr(path.rfind('/') + 1), .type = "-", .value = ""});
        // watched_ lasts one session, so in fresh mode only the first client to listen to a path
        // gets its current value at the next frame.
        const bool first = watched_.insert(path).second;
        if (first && options_.mode == FakeFlightGearOptions::Mode::fresh) client->first_values.insert(path);
      } else if (name == "removeListener") {
        std::erase(client->subscriptions, path);
      } else if (name == "get") {
        // Nothing for a missing path, nor for the paths after it.
        if (!state_.contains(path)) break;
        send(client, message(path));
      } else if (name == "set" && json.contains("value")) {
        set(path, json["value"]);
      }
    }
  }

  // Stores a client's value in the property's own type. For example, 2.7 on an int gives 2, on a
  // bool gives true and on a double gives 2.700000, while true on a double gives 1. A valueless
  // property takes bool or double from its first write, and a string becomes a double when given a
  // number; values that are neither booleans nor numbers change nothing.
  void set(const std::string& path, const Json& value) {
    const auto found = state_.find(path);
    if (found == state_.end()) return;  // a missing node is not made
    // Writes to read-only paths from the options are dropped silently.
    if (std::find(options_.read_only.begin(), options_.read_only.end(), path) != options_.read_only.end())
      return;
    FakeProperty& property = found->second;
    if (value.is_boolean()) {
      if (property.type == "-") property.type = "bool";
      property.value =
          property.type == "bool" ? (value.get<bool>() ? "true" : "false") : (value.get<bool>() ? "1" : "0");
    } else if (value.is_number()) {
      const double number = value.get<double>();
      if (property.type == "-" || property.type == "string") property.type = "double";
      if (property.type == "bool")
        property.value = number != 0 ? "true" : "false";
      else if (property.type == "int" || property.type == "long")
        property.value = fmt::format("{}", static_cast<long long>(number));
      else
        property.value = cjson_number(number);
    } else {
      return;
    }
    // overridden_ stops later recorded frames from overwriting the value, and changed_by_clients_
    // sends it at the next frame.
    overridden_.insert(path);
    changed_by_clients_.insert(path);
  }

  std::string message(const std::string& path) const {
    // property.value is inserted as raw JSON text, in the form raw_value kept it; a valueless
    // property gets no value field.
    const FakeProperty& property = state_.at(path);
    if (property.type == "-")
      return fmt::format(R"({{"path":"{}","name":"{}","type":"-","index":0,"ts":{},"nChildren":0}})", path,
                         property.name, cjson_number(ts_));
    return fmt::format(
        R"({{"path":"{}","name":"{}","value":{},"type":"{}","index":0,"ts":{},"nChildren":0}})", path,
        property.name, property.value, property.type, cjson_number(ts_));
  }

  void schedule_frame() {
    const Recording& recorded = recording();
    if (next_frame_ >= recorded.frames.size()) return;  // the recording is over: nothing changes any more
    // Pausing sets /sim/freeze/master and ends the schedule without playing a frame, so the change
    // reaches clients only through get.
    if (options_.pause_after_frames &&
        next_frame_ == static_cast<std::size_t>(*options_.pause_after_frames)) {
      state_["/sim/freeze/master"].value = "true";
      return;
    }
    // Deadlines are absolute from session_start_, so handler delays do not add up. For example, a
    // frame 2 s after the first one fires 0.5 s in at speed 4.
    const double seconds = (recorded.frames[next_frame_].t - recorded.frames.front().t) / options_.speed;
    frame_timer_.expires_at(session_start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(seconds)));
    frame_timer_.async_wait([this](const beast::error_code& error) {
      if (error) return;
      play_frame();
      schedule_frame();
    });
  }

  void play_frame() {
    const Recording& recorded = recording();
    const RecordedFrame& frame = recorded.frames[next_frame_++];
    ts_ = frame.ts;
    // A std::map, so each path has one text per frame: the last one written.
    std::map<std::string, std::string> texts;  // what changed, as sent
    for (const std::size_t index : frame.messages) {
      const RecordedMessage& played = recorded.messages[index];
      if (overridden_.contains(played.path)) continue;
      state_[played.path] = played.property;
      texts[played.path] = played.text;
    }
    // A client's write goes out as a fresh message in the current state, replacing any recorded
    // text for the same path.
    for (const std::string& path : changed_by_clients_) texts[path] = message(path);
    changed_by_clients_.clear();
    if (options_.mode == FakeFlightGearOptions::Mode::silent) return;
    for (const auto& client : std::vector(clients_.begin(), clients_.end())) {
      for (const std::string& path : client->subscriptions) {
        const auto changed = texts.find(path);
        if (changed != texts.end())
          send(client, changed->second);
        else if (client->first_values.contains(path) && state_.at(path).type != "-")
          send(client, message(path));
      }
      client->first_values.clear();
      // Frames are counted per client, and the close comes right after the Nth frame's texts are
      // queued.
      if (options_.close_after_frames && ++client->frames == *options_.close_after_frames) close(client);
    }
  }

  void send(const std::shared_ptr<Client>& client, std::string text) {
    if (client->gone || client->closing) return;
    client->outbox.push_back(std::move(text));
    if (!client->writing) write_next(client);
  }

  // The text stays at the front of the outbox until its write completes, which keeps the buffer
  // alive. After the last queued text, a pending close is carried out, so a close never cuts off
  // queued messages.
  void write_next(const std::shared_ptr<Client>& client) {
    client->writing = true;
    client->ws.text(true);
    client->ws.async_write(
        asio::buffer(client->outbox.front()), [this, client](const beast::error_code& error, std::size_t) {
          client->writing = false;
          if (error) return forget(client);
          client->outbox.pop_front();
          if (!client->outbox.empty())
            write_next(client);
          else if (client->closing)
            client->ws.async_close(
                websocket::close_reason(websocket::close_code::going_away, "FlightGear is closing"),
                [client](const beast::error_code&) {});
        });
  }

  void close(const std::shared_ptr<Client>& client) {
    if (client->closing) return;
    client->closing = true;
    // While a write runs, the close is left to write_next.
    if (!client->writing)
      client->ws.async_close(
          websocket::close_reason(websocket::close_code::going_away, "FlightGear is closing"),
          [client](const beast::error_code&) {});
  }

  // Closes the TCP socket beneath the websocket directly; a pending read then fails and its
  // handler forgets the client.
  static void drop(Client& client) {
    client.gone = true;
    beast::get_lowest_layer(client.ws).close();
  }

  void forget(const std::shared_ptr<Client>& client) {
    client->gone = true;
    std::erase(clients_, client);
  }

  FakeFlightGearOptions options_;
  asio::io_context io_;
  // Keeps the I/O thread for start() while FlightGear is stopped.
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::acceptor acceptor_;
  asio::steady_timer frame_timer_;
  std::uint16_t port_ = 0;

  // The simulation, on the I/O thread.
  std::map<std::string, FakeProperty> state_;
  std::set<std::string> watched_;             // paths watched in this session
  std::set<std::string> overridden_;          // written by clients: the recording no longer sets them
  std::set<std::string> changed_by_clients_;  // since the last frame
  std::size_t next_frame_ = 0;
  double ts_ = 0;
  std::chrono::steady_clock::time_point session_start_;
  std::vector<std::shared_ptr<Client>> clients_;
  // Sockets accepted in never_answers mode, kept only so that they stay open.
  std::list<tcp::socket> held_;

  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  // Atomic because tests read the counters from their own thread.
  std::atomic<int> accepted_ = 0;
  std::atomic<int> opened_ = 0;
  std::thread thread_;
};

FakeFlightGear::FakeFlightGear(FakeFlightGearOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}
FakeFlightGear::~FakeFlightGear() = default;

std::uint16_t FakeFlightGear::port() const {
  return impl_->port();
}
std::string FakeFlightGear::address() const {
  return "http://127.0.0.1:" + std::to_string(port());
}
void FakeFlightGear::stop() {
  impl_->stop();
}
void FakeFlightGear::start() {
  impl_->start();
}
std::vector<std::string> FakeFlightGear::received() const {
  return impl_->received();
}
int FakeFlightGear::accepted() const {
  return impl_->accepted();
}
int FakeFlightGear::opened() const {
  return impl_->opened();
}
std::optional<std::string> FakeFlightGear::value_of(const std::string& path) const {
  return impl_->value_of(path);
}
// Loads the recording on first use; the texts come in the order they were recorded.
const std::vector<std::string>& FakeFlightGear::recorded_updates() {
  return recording().texts;
}

}  // namespace panel_host::feeds::testing
