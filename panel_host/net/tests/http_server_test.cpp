// Routes, connections kept alive, answers given later from another thread,
// and stopping a server whatever its clients are doing.
#include <gtest/gtest.h>

#include <future>

#include "test_server.h"

namespace net_test {
namespace {

// name becomes the test's suffix through the generator at instantiation, so each one must be
// unique and a valid identifier.
struct Exchange {
  const char* name;
  const char* method;
  const char* target;
  int status;
  const char* body;  // exact, or the JSON error's message
};

class Routing : public testing::TestWithParam<Exchange> {};

// Each case gets a fresh server and connection. HEAD is read with to_head; without it the parser
// would wait for the body that the Content-Length announces and return status 0.
TEST_P(Routing, AnswersByMethodAndPath) {
  TestServer server;
  const Exchange& exchange_case = GetParam();
  Connection connection(server.port());
  connection.send(server.request(exchange_case.method, exchange_case.target));
  const Reply reply = connection.read_reply(5s, std::string_view(exchange_case.method) == "HEAD");
  EXPECT_EQ(reply.status, exchange_case.status);
  // The raw body is printed on failure, since for errors only the "error" string is compared.
  EXPECT_EQ(reply.status >= 400 ? reply.error() : reply.body, exchange_case.body) << reply.body;
}

// In these cases the path is percent-decoded before routing: "/h%65llo" reaches /hello, and "%2f"
// becomes "/", so the traversal case reaches the fallback as "/../../etc/passwd" and gets its 404.
// In the query, "+" and "%20" both become spaces, and "flag" with no "=" gets an empty value.
INSTANTIATE_TEST_SUITE_P(
    Requests, Routing,
    testing::ValuesIn(std::vector<Exchange>{
        {"Get", "GET", "/hello", 200, "hello"},
        {"Head", "HEAD", "/hello", 200, ""},
        {"EscapedPath", "GET", "/h%65llo", 200, "hello"},
        {"Query", "GET", "/query?a=1&b=x%20y+z&flag", 200, R"([["a","1"],["b","x y z"],["flag",""]])"},
        {"Page", "GET", "/", 200, "page"},
        {"PageWithQuery", "GET", "/?zoom=2", 200, "page"},
        {"NoSuchFile", "GET", "/missing.js", 404, "no page at /missing.js"},
        {"TraversalStaysInTheFallback", "GET", "/..%2f..%2fetc%2fpasswd", 404,
         "no page at /../../etc/passwd"},
        {"PostNowhere", "POST", "/missing", 404, "nothing is served at /missing"},
        {"WrongMethod", "POST", "/hello", 405, "POST is not served at /hello; it takes GET, HEAD"},
        {"GetOfAPost", "GET", "/echo", 405, "GET is not served at /echo; it takes POST"},
    }),
    [](const testing::TestParamInfo<Exchange>& test_case) { return std::string(test_case.param.name); });

// One socket carries every exchange. Bytes left over after one reply stay buffered in the
// Connection for the next read_reply.
TEST(Connections, AreKeptAliveAndTakePipelinedRequests) {
  TestServer server;
  Connection connection(server.port());
  connection.send(server.request("GET", "/hello"));
  EXPECT_EQ(connection.read_reply().body, "hello");
  // Two requests in one write must be answered in order: the echo (3 bytes) first, then hello.
  connection.send(server.request("POST", "/echo", {}, "abc") + server.request("GET", "/hello"));
  EXPECT_EQ(connection.read_reply().json()["bytes"], 3);
  EXPECT_EQ(connection.read_reply().body, "hello");
  const Reply head = [&] {
    connection.send(server.request("HEAD", "/hello"));
    return connection.read_reply(5s, true);
  }();
  // The HEAD reply announces 5, the length of the GET body "hello", although it carries no body.
  EXPECT_EQ(head.header("content-length"), "5");
  connection.send(server.request("GET", "/hello", {"Connection: close"}));
  EXPECT_EQ(connection.read_reply().header("connection"), "close");
  // After echoing "Connection: close", the server must also hang up.
  EXPECT_TRUE(connection.closed_within(3s));
}

TEST(Connections, AnswerJsonErrorsWithSafeHeaders) {
  TestServer server;
  const Reply reply = exchange(server.port(), server.request("GET", "/missing"));
  EXPECT_EQ(reply.header("content-type"), "application/json");
  EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(reply.header("cache-control"), "no-store");
}

// An answer from another thread, while the only I/O thread goes on serving.
TEST(Responders, AnswerLaterFromAnyThread) {
  // A single I/O thread makes the check at the /hello exchange meaningful: the held /later request
  // must not occupy that thread.
  net::ServerConfig config = quick_config();
  config.io_threads = 1;
  TestServer server(config);
  Connection waiting(server.port());
  waiting.send(server.request("GET", "/later"));
  // Blocks until the handler has queued the responder, so the request is known to be pending.
  net::Responder responder = server.take_later();
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/hello")).body, "hello");
  EXPECT_FALSE(responder.answered());

  // The responder is captured by value, and the answer is sent from a thread other than the
  // server's.
  std::thread panel([responder] {
    responder.send(net::Response{
        .status = 201, .content_type = "text/plain", .body = "made", .headers = {{"X-Made", "1"}}});
  });
  panel.join();
  const Reply reply = waiting.read_reply();
  EXPECT_EQ(reply.status, 201);
  EXPECT_EQ(reply.body, "made");
  EXPECT_EQ(reply.header("x-made"), "1");
  EXPECT_TRUE(responder.answered());
  EXPECT_FALSE(responder.send(net::Response::error(500, "again"))) << "a request is answered once";
  // The connection goes on.
  waiting.send(server.request("GET", "/hello"));
  EXPECT_EQ(waiting.read_reply().body, "hello");
}

// The Responder returned by take_later is destroyed at the end of the statement, and the waiting
// client must then get a 500.
TEST(Responders, DroppedWithoutAnAnswerGiveAnError) {
  TestServer server;
  Connection waiting(server.port());
  waiting.send(server.request("GET", "/later"));
  server.take_later();  // and dropped
  const Reply reply = waiting.read_reply();
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.error(), "the request was dropped without an answer");
}

// The client's socket closes when the lambda returns, before any answer is given.
TEST(Responders, AnsweringAClientThatHungUpDoesNothing) {
  TestServer server;
  net::Responder responder = [&] {
    Connection gone(server.port());
    gone.send(server.request("GET", "/later"));
    return server.take_later();
  }();
  // A 1 MiB body to a vanished client still reports true. stream reports false, and the
  // subscription it was handed must be released so that the publisher's client count returns to 0.
  EXPECT_TRUE(responder.send(net::Response::json(std::string(1u << 20, ' '))));
  EXPECT_FALSE(responder.stream(server.publisher().subscribe()));
  EXPECT_TRUE(eventually([&] { return server.publisher().stats().clients == 0; }));
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/hello")).body, "hello");
}

// "[1,2" is truncated JSON; the handler's refusal must become a 400 error reply.
TEST(Responders, CarryTheHandlersRefusals) {
  TestServer server;
  const Reply reply = exchange(server.port(), server.request("POST", "/json", {}, "[1,2"));
  EXPECT_EQ(reply.status, 400);
  EXPECT_TRUE(reply.error().starts_with("the body is not JSON")) << reply.body;
}

// start must throw ServerError, and its message must contain "in use".
TEST(Start, APortInUseIsRefusedNamingWhy) {
  TestServer first;
  net::ServerConfig config = quick_config();
  config.port = first.port();
  net::Server second(config);
  try {
    second.start();
    FAIL() << "two servers listen on one port";
  } catch (const net::ServerError& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
}

// A 60 s heartbeat keeps the stream silent except for what the test publishes.
TEST(Stop, EndsEveryConnectionPromptlyHoweverStuck) {
  net::StreamLimits streams;
  streams.heartbeat = 60s;
  TestServer server(quick_config(), streams);
  std::vector<std::unique_ptr<Connection>> clients;
  const auto open = [&](std::string text, int receive_buffer = 0) {
    clients.push_back(std::make_unique<Connection>(server.port(), receive_buffer));
    clients.back()->send(text);
  };
  open(server.request("GET", "/later"));                                     // waits for its answer
  open(server.request("GET", "/events"), 1024);                              // a stream that never reads
  open(server.request("POST", "/echo", {"Content-Length: 1000"}) + "part");  // a body that stops
  open(server.request("GET", "/hello").substr(0, 10));                       // a header that stops
  open("");                                                                  // nothing at all
  net::Responder later = server.take_later();
  // Publishing starts only after the /events subscriber is registered, or the messages would reach
  // nobody.
  ASSERT_TRUE(eventually([&] { return server.publisher().stats().clients == 1; }));
  // 200 events of 60000 bytes, about 12 MB, go to a client with a 1024-byte receive buffer that
  // never reads, so the server's writes to it stall.
  for (int i = 0; i < 200; ++i)
    server.publisher().publish(net::StreamMessage::event("big", std::string(60000, '1')));

  // stop runs on its own thread so that a hang fails the assertion after 5 s instead of hanging
  // the test.
  auto stopped = std::async(std::launch::async, [&] { server.server().stop(); });
  ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "stop() is stuck";
  for (const auto& client : clients) EXPECT_TRUE(client->closed_within(3s));
  // A send after stop still reports true.
  EXPECT_TRUE(later.send(net::Response::error(503, "too late"))) << "answered, to nobody";
  EXPECT_EQ(server.publisher().stats().clients, 0u);
  EXPECT_THROW(Connection{server.port()}, std::runtime_error) << "nothing listens any more";
}

}  // namespace
}  // namespace net_test
