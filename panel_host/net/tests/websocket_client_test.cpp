// The WebSocket client against small Beast servers on loopback that answer,
// close, drop, stay silent or refuse, one behaviour each.
#include "net/websocket_client.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace panel_host::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Each server behaves in one of these ways for every connection it accepts. The ConnectionEnd
// cases pair four of them with the end the client must report.
enum class Behaviour {
  echo,               // answers every message with itself
  close_with_reason,  // closes after the first message, reason "bye"
  drop,               // drops TCP after the first message
  silent,             // upgrades, then never sends anything
  huge,               // answers the first message with 2 MiB
  never_answers,      // takes the TCP connection and says nothing
  not_websocket,      // an HTTP server: 404 for everything
};

// Binds loopback port 0, so the system picks a free port, which port() reads back; all I/O runs on
// one thread.
class TestServer {
 public:
  explicit TestServer(Behaviour behaviour)
      : behaviour_(behaviour), acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    // The first accept is queued before run() starts, so run() has work and does not return at
    // once.
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TestServer() {
    // stop() runs on the I/O thread, which makes run() return so that join() can finish.
    asio::post(io_, [this] { io_.stop(); });
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  void accept() {
    // Serves the socket and queues the next accept in the same handler, so the server keeps taking
    // connections until an accept fails.
    acceptor_.async_accept([this](const beast::error_code& error, tcp::socket socket) {
      if (error) return;
      serve(std::move(socket));
      accept();
    });
  }

  void serve(tcp::socket socket) {
    // Holding the accepted socket completes the TCP connection but sends nothing, so the client's
    // handshake waits until its connect deadline.
    if (behaviour_ == Behaviour::never_answers) {
      held_.push_back(std::move(socket));
      return;
    }
    if (behaviour_ == Behaviour::not_websocket) {
      // Shared so that the stream, buffer and request outlive serve() while the read and write
      // still use them.
      auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
      auto buffer = std::make_shared<beast::flat_buffer>();
      auto request = std::make_shared<beast::http::request<beast::http::string_body>>();
      beast::http::async_read(
          *stream, *buffer, *request, [stream, buffer, request](beast::error_code error, std::size_t) {
            if (error) return;
            // A 404 keeps the client's upgrade from succeeding; the client turns it into "refused
            // the WebSocket upgrade (HTTP 404)".
            auto response = std::make_shared<beast::http::response<beast::http::string_body>>(
                beast::http::status::not_found, request->version());
            response->body() = "{}";
            response->prepare_payload();
            beast::http::async_write(*stream, *response, [stream, response](beast::error_code, std::size_t) {
              stream->socket().shutdown(tcp::socket::shutdown_both);
            });
          });
      return;
    }
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(socket));
    // Capturing ws keeps the stream alive during the handshake; on failure the last reference goes
    // and the connection closes.
    ws->async_accept([this, ws](beast::error_code error) {
      if (!error) read(ws);
    });
  }

  void read(const std::shared_ptr<websocket::stream<beast::tcp_stream>>& ws) {
    auto buffer = std::make_shared<beast::flat_buffer>();
    // Every handler captures ws and the buffer, so both live as long as an operation is pending on
    // them.
    ws->async_read(*buffer, [this, ws, buffer](beast::error_code error, std::size_t) {
      if (error) return;
      switch (behaviour_) {
        case Behaviour::echo: {
          // Copied into a shared string, because the write needs the bytes after this read handler
          // and its buffer are gone.
          auto text = std::make_shared<std::string>(beast::buffers_to_string(buffer->data()));
          ws->text(true);
          ws->async_write(asio::buffer(*text), [this, ws, text](beast::error_code write_error, std::size_t) {
            if (!write_error) read(ws);
          });
          return;
        }
        case Behaviour::close_with_reason:
          // The client must report closed_by_peer with the detail "bye".
          ws->async_close(websocket::close_reason(websocket::close_code::going_away, "bye"),
                          [ws](beast::error_code) {});
          return;
        case Behaviour::drop:
          // Closing the TCP socket under the stream skips the close handshake, so the client sees
          // a drop rather than a close frame.
          beast::get_lowest_layer(*ws).close();
          return;
        case Behaviour::huge: {
          // 2 << 20 is 2 MiB, twice the client's 1 MiB limit, so the client's read fails with
          // message_too_big.
          auto text = std::make_shared<std::string>(std::size_t{2} << 20, 'x');
          ws->async_write(asio::buffer(*text), [ws, text](beast::error_code, std::size_t) {});
          // Reading continues so the server does not end the connection itself.
          read(ws);
          return;
        }
        // silent: reads again and never answers, so the client's 300 ms idle limit ends the
        // connection.
        default:
          read(ws);
      }
    });
  }

  Behaviour behaviour_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  // Sockets of never_answers, kept open until the server is destroyed.
  std::list<tcp::socket> held_;
  std::thread thread_;
};

// What the client's handlers saw, and a way to wait for it.
class Seen {
 public:
  // The handlers capture this and run on the client's I/O thread, so Seen must outlive the client;
  // the tests declare it first.
  WebSocketHandlers handlers() {
    return {.message = [this](std::string_view message) { add(messages_, std::string(message)); },
            .ended = [this](const WebSocketEnd& end) { add(ends_, end); }};
  }
  std::vector<std::string> messages(std::size_t count) { return wait(messages_, count); }
  std::vector<WebSocketEnd> ends(std::size_t count) { return wait(ends_, count); }

 private:
  template <typename T>
  void add(std::vector<T>& list, T item) {
    {
      const std::lock_guard lock(mutex_);
      list.push_back(std::move(item));
    }
    // Notifying after unlocking lets the woken waiter take the mutex at once.
    changed_.notify_all();
  }
  template <typename T>
  std::vector<T> wait(std::vector<T>& list, std::size_t count) {
    std::unique_lock lock(mutex_);
    // Waits at most 10 s; on timeout it returns what arrived, so a missing item fails a comparison
    // instead of hanging the test.
    changed_.wait_for(lock, 10s, [&] { return list.size() >= count; });
    return list;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> messages_;
  std::vector<WebSocketEnd> ends_;
};

// The "0.3 s" in the expected texts comes from these 300 ms.
constexpr WebSocketTimeouts kShort{.connect = 300ms, .idle = 300ms, .close = 200ms};

// The target also appears in the upgrade-refused text.
WebSocketEndpoint at(const TestServer& server) {
  return {.host = "127.0.0.1", .port = server.port(), .target = "/PropertyListener"};
}

TEST(WebSocketClient, SendsAndReceivesTextThenClosesHere) {
  TestServer server(Behaviour::echo);
  Seen seen;
  WebSocketClient client(seen.handlers());
  // Nothing is connected yet, so send() refuses.
  EXPECT_FALSE(client.send("too early"));
  ASSERT_EQ(client.connect(at(server), kShort), std::nullopt);
  EXPECT_TRUE(client.is_open());
  EXPECT_EQ(client.peer(), "127.0.0.1:" + std::to_string(server.port()));

  EXPECT_TRUE(client.send(R"({"command":"get","node":"/a"})"));
  EXPECT_TRUE(client.send("second"));
  // The echo server returns each message in order.
  EXPECT_EQ(seen.messages(2), (std::vector<std::string>{R"({"command":"get","node":"/a"})", "second"}));

  client.close();
  const std::vector<WebSocketEnd> ends = seen.ends(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].cause, WebSocketEnd::Cause::closed_here);
  EXPECT_FALSE(client.is_open());
  EXPECT_FALSE(client.send("after"));
}

struct EndCase {
  const char* name;
  Behaviour behaviour;
  WebSocketEnd::Cause cause;
  // Expected as a substring of the reported detail, not the whole detail.
  const char* detail;  // a part of it
};
// Lets gtest print the case by its name.
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class ConnectionEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConnectionEnd, IsReportedOnceWithItsCause) {
  const EndCase& c = GetParam();
  TestServer server(c.behaviour);
  Seen seen;
  WebSocketClient client(seen.handlers());
  ASSERT_EQ(client.connect(at(server), kShort), std::nullopt);
  client.send("hello");
  const std::vector<WebSocketEnd> ends = seen.ends(1);
  ASSERT_EQ(ends.size(), 1u);
  // Compares the names, so a failure prints readable text.
  EXPECT_EQ(cause_name(ends[0].cause), cause_name(c.cause));
  EXPECT_NE(ends[0].detail.find(c.detail), std::string::npos) << ends[0].detail;
  EXPECT_FALSE(client.is_open());
  // The client connects again after an end.
  TestServer next(Behaviour::echo);
  // The same client connects again after an end.
  ASSERT_EQ(client.connect(at(next), kShort), std::nullopt);
  client.send("again");
  // None of the ending servers sends a message, so "again" is the last one seen.
  EXPECT_EQ(seen.messages(1).back(), "again");
}

// "0.3 s" comes from seconds(300 ms); "1 MiB" comes from the client's limit shifted down by 20.
const EndCase kEnds[] = {
    {"peer closes", Behaviour::close_with_reason, WebSocketEnd::Cause::closed_by_peer, "bye"},
    {"peer drops", Behaviour::drop, WebSocketEnd::Cause::failed, "the peer dropped the connection"},
    {"peer silent", Behaviour::silent, WebSocketEnd::Cause::timed_out, "nothing arrived for 0.3 s"},
    {"message too big", Behaviour::huge, WebSocketEnd::Cause::failed, "a message larger than 1 MiB"},
};
INSTANTIATE_TEST_SUITE_P(Net, ConnectionEnd, ::testing::ValuesIn(kEnds));

TEST(WebSocketClient, ConnectFailuresSayWhatWentWrong) {
  WebSocketClient client({});
  std::uint16_t free_port = 0;
  {
    TestServer closed(Behaviour::echo);
    free_port = closed.port();
  }
  const std::optional<std::string> refused = client.connect({.host = "127.0.0.1", .port = free_port}, kShort);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "127.0.0.1:" + std::to_string(free_port) + ": Connection refused");

  // The TCP connection is accepted but the handshake never completes, so the 300 ms deadline
  // reports "no answer".
  TestServer silent(Behaviour::never_answers);
  EXPECT_EQ(client.connect(at(silent), kShort),
            "127.0.0.1:" + std::to_string(silent.port()) + ": no answer within 0.3 s");

  // The refusal text adds the target after host:port.
  TestServer http(Behaviour::not_websocket);
  EXPECT_EQ(client.connect(at(http), kShort),
            "127.0.0.1:" + std::to_string(http.port()) +
                "/PropertyListener: the server refused the WebSocket upgrade (HTTP 404)");
  EXPECT_FALSE(client.is_open());
}

TEST(WebSocketClient, CloseAbandonsAConnectInProgress) {
  TestServer silent(Behaviour::never_answers);
  WebSocketClient client({});
  // Closes 50 ms into a connect whose own deadline is 10 s, so only close() can end it.
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    client.close();
  });
  const std::optional<std::string> error =
      client.connect(at(silent), {.connect = 10s, .idle = 0ms, .close = 200ms});
  closer.join();
  EXPECT_EQ(error, "127.0.0.1:" + std::to_string(silent.port()) + ": connecting was abandoned");
}

TEST(WebSocketClient, ANewConnectEndsTheOpenConnection) {
  TestServer first(Behaviour::echo);
  TestServer second(Behaviour::echo);
  Seen seen;
  WebSocketClient client(seen.handlers());
  ASSERT_EQ(client.connect(at(first), kShort), std::nullopt);
  // The second connect ends the first connection, which is reported as closed_here.
  ASSERT_EQ(client.connect(at(second), kShort), std::nullopt);
  const std::vector<WebSocketEnd> ends = seen.ends(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].cause, WebSocketEnd::Cause::closed_here);
  EXPECT_EQ(client.peer(), "127.0.0.1:" + std::to_string(second.port()));
  client.send("to the second");
  EXPECT_EQ(seen.messages(1), std::vector<std::string>{"to the second"});
}

}  // namespace
}  // namespace panel_host::net
