// Event streams from one publisher: Server-Sent Events and WebSocket
// clients get the same messages, encoded once; quiet streams get
// heartbeats; a client that stops reading is dropped with its queue freed.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <optional>

#include "test_server.h"

namespace net_test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

// A client-side Beast WebSocket on its own io_context, which runs only inside run_until, so each
// call blocks the test until it is done or times out.
class WebSocketClient {
 public:
  struct Message {
    std::string data;
    bool binary;
  };

  // Asks `host` (default 127.0.0.1:PORT) to upgrade GET `target`.
  WebSocketClient(std::uint16_t port, const std::string& target, std::string host = {},
                  std::vector<std::pair<std::string, std::string>> headers = {}) {
    beast::get_lowest_layer(socket_).connect({asio::ip::make_address("127.0.0.1"), port});
    // The decorator adds the given headers, such as Origin, to the upgrade request.
    socket_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
      for (const auto& [name, value] : headers) request.set(name, value);
    }));
    if (host.empty()) host = "127.0.0.1:" + std::to_string(port);
    bool done = false;
    // The handshake's error is ignored: response_ holds whatever came back, so a refused upgrade
    // still shows its status (403, 503, or 200 for a plain route).
    socket_.async_handshake(response_, host, target, [&](boost::system::error_code) { done = true; });
    run_until(done, 5s);
  }

  // 101 when upgraded.
  int status() const { return static_cast<int>(response_.result_int()); }
  std::string body() const { return response_.body(); }

  // Gives nullopt both on a timeout and on a closed or failed stream; EndWhenThePublisherCloses
  // relies on the second.
  std::optional<Message> read(std::chrono::milliseconds timeout = 5s) {
    bool done = false;
    boost::system::error_code error;
    socket_.async_read(buffer_, [&](boost::system::error_code failed, std::size_t) {
      error = failed;
      done = true;
    });
    if (!run_until(done, timeout) || error) return std::nullopt;
    // got_binary tells whether the frame just read was binary or text.
    Message message{beast::buffers_to_string(buffer_.data()), socket_.got_binary()};
    // Emptied so the next read starts with nothing left from this one.
    buffer_.consume(buffer_.size());
    return message;
  }

 private:
  // restart is needed because run_for leaves io_ stopped once it runs out of work; polling in 10
  // ms slices lets the loop check both done and the deadline.
  bool run_until(const bool& done, std::chrono::milliseconds timeout) {
    io_.restart();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done && std::chrono::steady_clock::now() < deadline) io_.run_for(10ms);
    return done;
  }

  // Declared before socket_, which is built on it.
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> socket_{io_};
  beast::flat_buffer buffer_;
  websocket::response_type response_;
};

// A stream's header read, and its first message checked.
std::unique_ptr<Connection> open_stream(TestServer& server, int receive_buffer = 0) {
  // With a receive buffer given, nothing is read here, and the client is left as one that never
  // reads.
  auto stream = std::make_unique<Connection>(server.port(), receive_buffer);
  stream->send(server.request("GET", "/events"));
  if (receive_buffer == 0) {
    const std::string header = stream->read_until("\r\n\r\n");
    EXPECT_NE(header.find("HTTP/1.1 200 OK\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("Content-Type: text/event-stream\r\n"), std::string::npos) << header;
    // Every stream's first message is the hello event checked here.
    EXPECT_EQ(stream->read_until("\n\n"), "event: hello\ndata: {\"first\":true}\n\n");
  }
  return stream;
}

// The binary message is skipped on the SSE stream, and a multi-line payload becomes one "data:"
// line per line.
TEST(EventStreams, SendTheFirstStateThenWhatIsPublished) {
  TestServer server;
  const auto stream = open_stream(server);
  server.publisher().publish(net::StreamMessage::event("frame", R"({"n":1})"));
  server.publisher().publish(net::StreamMessage::event("lines", "[1,\n2]"));
  server.publisher().publish(net::StreamMessage::binary("\x01\x02"));
  server.publisher().publish(net::StreamMessage::event("after", "0"));
  EXPECT_EQ(stream->read_until("\n\n"), "event: frame\ndata: {\"n\":1}\n\n");
  EXPECT_EQ(stream->read_until("\n\n"), "event: lines\ndata: [1,\ndata: 2]\n\n");
  EXPECT_EQ(stream->read_until("\n\n"), "event: after\ndata: 0\n\n")
      << "binary frames are for WebSocket clients";
}

// With a 200 ms interval, a heartbeat comes before and after a published message.
TEST(EventStreams, SendHeartbeatsWhenQuiet) {
  net::StreamLimits streams;
  streams.heartbeat = 200ms;
  TestServer server(quick_config(), streams);
  const auto stream = open_stream(server);
  EXPECT_EQ(stream->read_until("\n\n", 2s), ": heartbeat\n\n");
  server.publisher().publish(net::StreamMessage::event("frame", "{}"));
  EXPECT_EQ(stream->read_until("\n\n", 2s), "event: frame\ndata: {}\n\n");
  EXPECT_EQ(stream->read_until("\n\n", 2s), ": heartbeat\n\n");
}

// With room for four streams, a fifth is refused with 503 over both SSE and WebSocket.
TEST(EventStreams, AreLimitedInNumber) {
  net::StreamLimits streams;
  streams.most_clients = 4;
  TestServer server(quick_config(), streams);
  std::vector<std::unique_ptr<Connection>> open;
  for (int i = 0; i < 4; ++i) open.push_back(open_stream(server));
  Reply refused = exchange(server.port(), server.request("GET", "/events"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.error(), "too many event streams are open; try again later");
  WebSocketClient refused_socket(server.port(), "/events");
  EXPECT_EQ(refused_socket.status(), 503);

  // The drop is noticed asynchronously, so the count is polled until it falls to three.
  open.pop_back();  // hangs up: its place is given back
  ASSERT_TRUE(eventually([&] { return server.publisher().stats().clients == 3; }));
  open.push_back(open_stream(server));
  EXPECT_EQ(server.publisher().stats().clients, 4u);
}

// Eight clients that stop reading are dropped once their queues pass the
// bound, holding no more than the bound meanwhile; a client that reads is
// served throughout.
TEST(EventStreams, DropClientsThatStopReading) {
  net::ServerConfig config = quick_config();
  // Long enough that the stalled clients are dropped by their queue bound, not by the write
  // timeout.
  config.limits.write_timeout = 60s;  // the queue bound must do it
  net::StreamLimits streams;
  streams.most_queued_bytes = 512u << 10;
  streams.heartbeat = 60s;
  TestServer server(config, streams);
  std::vector<std::unique_ptr<Connection>> stalled;
  // Eight clients with a 4096-byte receive buffer stop reading once the kernel buffers fill.
  for (int i = 0; i < 8; ++i) stalled.push_back(open_stream(server, 4096));
  const auto reader = open_stream(server);
  ASSERT_TRUE(eventually([&] { return server.publisher().stats().clients == 9; }));

  const net::StreamMessage message = net::StreamMessage::event("frame", std::string(64u << 10, '7'));
  // A queue under the bound may still take one more message, so each client may hold up to 512 KiB
  // plus one message.
  const std::size_t bound = streams.most_queued_bytes + message.queued_size();
  std::size_t published = 0;
  // Publishes until all eight stalled clients are dropped, giving up after 2000 messages.
  for (; published < 2000 && server.publisher().stats().dropped < 8; ++published) {
    server.publisher().publish(message);
    const net::EventPublisher::Stats stats = server.publisher().stats();
    ASSERT_LE(stats.queued_bytes, stats.clients * bound) << "after message " << published;
    // The reader reads one message per publish and so never falls behind.
    ASSERT_FALSE(reader->read_until("\n\n").empty()) << "the reading client fell behind at " << published;
  }
  const net::EventPublisher::Stats stats = server.publisher().stats();
  EXPECT_EQ(stats.dropped, 8u) << published << " messages published";
  EXPECT_EQ(stats.clients, 1u);
  // Only the reader's queue may remain, holding at most one message.
  EXPECT_LE(stats.queued_bytes, message.queued_size()) << "the dropped clients' queues are freed";
  // The server also closes the dropped clients' connections.
  for (const auto& client : stalled) EXPECT_TRUE(client->closed_within(5s));
  server.publisher().publish(net::StreamMessage::event("still", "1"));
  EXPECT_EQ(reader->read_until("\n\n"), "event: still\ndata: 1\n\n");
}

// Closing the publisher ends both SSE and WebSocket streams and refuses later /events requests
// with 503.
TEST(EventStreams, EndWhenThePublisherCloses) {
  TestServer server;
  const auto stream = open_stream(server);
  WebSocketClient socket(server.port(), "/events");
  ASSERT_TRUE(socket.read());
  server.publisher().close();
  EXPECT_TRUE(stream->closed_within(3s));
  EXPECT_FALSE(socket.read(3s));
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/events")).status, 503);
}

TEST(WebSockets, CarryEventsAsTextAndBinaryFrames) {
  TestServer server;
  WebSocketClient socket(server.port(), "/events");
  ASSERT_EQ(socket.status(), 101);
  std::optional<WebSocketClient::Message> message = socket.read();
  ASSERT_TRUE(message);
  // Events travel in text frames as JSON with "event" and "data" members.
  EXPECT_EQ(message->data, R"({"event":"hello","data":{"first":true}})");
  EXPECT_FALSE(message->binary);

  // Order is kept across frame types: the binary message arrives before the event published after
  // it.
  server.publisher().publish(net::StreamMessage::binary(std::string("\0\1\2\3", 4)));
  server.publisher().publish(net::StreamMessage::event("frame", R"({"n":2})"));
  message = socket.read();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->data, std::string("\0\1\2\3", 4));
  EXPECT_TRUE(message->binary);
  message = socket.read();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->data, R"({"event":"frame","data":{"n":2}})");
}

// Upgrades keep the same Host and Origin rules, and an upgrade to a route that is not a stream
// gets a plain 200.
TEST(WebSockets, FollowTheAccessRules) {
  TestServer server;
  const std::string port = std::to_string(server.port());
  EXPECT_EQ(WebSocketClient(server.port(), "/events", "evil.example:" + port).status(), 403);
  EXPECT_EQ(
      WebSocketClient(server.port(), "/events", {}, {{"Origin", "http://evil.example:" + port}}).status(),
      403);
  EXPECT_EQ(WebSocketClient(server.port(), "/events", {}, {{"Origin", "http://127.0.0.1:" + port}}).status(),
            101);
  EXPECT_EQ(WebSocketClient(server.port(), "/hello").status(), 200)
      << "a route that is no stream answers plainly";
}

// A use_count of 4 is the test's copy plus one in each of the three queues, so the encodings are
// shared and not re-encoded; once the clients go, it is back to 1.
TEST(StreamMessages, AreEncodedOnceAndSharedByEveryQueue) {
  net::EventPublisher publisher;
  std::vector<net::Subscription> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(publisher.subscribe());
  const net::StreamMessage message = net::StreamMessage::event("frame", "{}");
  publisher.publish(message);
  EXPECT_EQ(message.event_stream_text().use_count(), 4);
  EXPECT_EQ(message.websocket_payload().use_count(), 4);
  clients.clear();
  EXPECT_EQ(message.event_stream_text().use_count(), 1);
  EXPECT_EQ(publisher.stats().clients, 0u);

  // An event name with a newline, or an empty one, throws; a binary message has no SSE text.
  EXPECT_THROW(net::StreamMessage::event("two\nlines", "{}"), std::invalid_argument);
  EXPECT_THROW(net::StreamMessage::event("", "{}"), std::invalid_argument);
  EXPECT_EQ(net::StreamMessage::binary("b").event_stream_text(), nullptr);
}

// With a 1000-byte bound, the 5000-byte message still enters the empty queue; the next one
// overflows it, which drops the client and frees its queue (use_count back to 1).
TEST(StreamMessages, OverflowDropsTheClientAndFreesItsQueue) {
  net::StreamLimits limits;
  limits.most_queued_bytes = 1000;
  net::EventPublisher publisher(limits);
  net::Subscription client = publisher.subscribe();
  const net::StreamMessage big = net::StreamMessage::event("frame", std::string(5000, 'x'));
  publisher.publish(big);  // an empty queue takes one message, however large
  EXPECT_EQ(publisher.stats().clients, 1u);
  EXPECT_EQ(big.event_stream_text().use_count(), 2);
  publisher.publish(net::StreamMessage::event("more", "1"));
  EXPECT_EQ(publisher.stats().clients, 0u);
  EXPECT_EQ(publisher.stats().dropped, 1u);
  EXPECT_EQ(big.event_stream_text().use_count(), 1);
}

}  // namespace
}  // namespace net_test
