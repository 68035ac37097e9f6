// What the network layer costs: JSON bodies counted and built (and the
// 32k-key body that took seconds as an ordered object), a message published
// to many clients, and a request's round trip on a kept-alive loopback
// connection, answered on the I/O thread or from another thread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "net/event_publisher.h"
#include "net/http_server.h"
#include "net/json_body.h"

namespace {

namespace net = panel_host::net;

// Keys and values are the indices, so every key is distinct: object_of(3) gives
// {"0":0,"1":1,"2":2}.
std::string object_of(std::size_t keys) {
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

// An HttpError thrown for the body is caught, so each iteration times the work up to refusal or a
// finished parse.
void JsonBodyRefused32kKeys(benchmark::State& state) {
  const std::string body = object_of(32768);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(net::parse_json_body(body));
    } catch (const net::HttpError&) {
    }
  }
  // Reported throughput is in body bytes: iterations times the body's length.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(JsonBodyRefused32kKeys)->Unit(benchmark::kMicrosecond);

void JsonBodyParsed(benchmark::State& state) {
  // state.range(0) is the key count given by Arg: 100 or 4000.
  const std::string body = object_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(net::parse_json_body(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(JsonBodyParsed)->Arg(100)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A 64 KiB event encoded for both kinds of stream.
void EncodeEvent(benchmark::State& state) {
  // 64u << 10 is 65536 bytes; with no line breaks in it, the event-stream form holds a single data
  // line.
  const std::string data(64u << 10, '7');
  for (auto _ : state) benchmark::DoNotOptimize(net::StreamMessage::event("frame", data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(EncodeEvent)->Unit(benchmark::kMicrosecond);

// One encoded message queued for N clients (not connected: the queues alone).
void PublishToClients(benchmark::State& state) {
  // The bound of 2^40 bytes keeps any client from being dropped, and the 64-client limit admits up
  // to 32 subscribers.
  net::StreamLimits limits;
  limits.most_clients = 64;
  limits.most_queued_bytes = std::size_t{1} << 40;
  net::EventPublisher publisher(limits);
  std::vector<net::Subscription> clients;
  const net::StreamMessage message = net::StreamMessage::event("frame", std::string(64u << 10, '7'));
  std::size_t published = 0;
  for (auto _ : state) {
    // The first iteration and every 4096th after it replace the subscriptions; clearing them
    // destroys each Subscription, which removes the client and frees its queue.
    if (published++ % 4096 == 0) {  // fresh queues now and then, outside the timing
      state.PauseTiming();
      clients.clear();
      for (int i = 0; i < state.range(0); ++i) clients.push_back(publisher.subscribe());
      state.ResumeTiming();
    }
    publisher.publish(message);
  }
}
BENCHMARK(PublishToClients)->Arg(1)->Arg(32)->Unit(benchmark::kNanosecond);

// The panel thread of serve, reduced to a queue of answers to give.
class AnsweringThread {
 public:
  // thread_ is declared last, so the mutex, condition variable and deque exist before run()
  // starts.
  AnsweringThread() : thread_([this] { run(); }) {}
  // run() returns as soon as it sees stopping_, even with responders still waiting.
  ~AnsweringThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void post(net::Responder responder) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(responder));
    }
    wake_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      // The responder is copied out and popped under the lock, then answered unlocked so post()
      // from the server is not held up.
      const net::Responder responder = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      responder.send(net::Response::content("text/plain", "hello"));
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<net::Responder> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

void RoundTrip(benchmark::State& state, const char* path) {
  AnsweringThread panel;
  net::Server server(net::ServerConfig{});
  // /hello answers inside its handler; /panel hands the Responder to AnsweringThread, which
  // answers from its own thread.
  server.route(net::Method::Get, "/hello", net::Access::Watch, [](net::Request, net::Responder responder) {
    responder.send(net::Response::content("text/plain", "hello"));
  });
  server.route(net::Method::Get, "/panel", net::Access::Watch,
               [&panel](net::Request, net::Responder responder) { panel.post(std::move(responder)); });
  server.start();

  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // TCP_NODELAY sends each small request at once instead of letting Nagle's algorithm hold it.
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  const std::string request = std::string("GET ") + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n";
  std::string received;
  char chunk[4096];
  for (auto _ : state) {
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    received.clear();
    // Reads until the blank line after the headers is followed by the five-byte body, so each
    // iteration is one whole request and response.
    while (!received.ends_with("\r\n\r\nhello")) {
      const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
      // recv returns 0 when the server closes and a negative value on error; either ends the
      // benchmark with an error.
      if (got <= 0) {
        state.SkipWithError("the server closed the connection");
        break;
      }
      received.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(socket);
}
// The same round trip twice, differing only in which thread sends the answer.
BENCHMARK_CAPTURE(RoundTrip, AnsweredOnTheIoThread, "/hello")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RoundTrip, AnsweredFromAnotherThread, "/panel")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
