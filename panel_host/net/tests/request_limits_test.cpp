// Requests that would cost the server memory, CPU or a connection's worth of
// waiting: bodies however framed, oversized headers and URIs, JSON built to
// be slow, and clients that dribble their headers.
#include <gtest/gtest.h>

#include <string>

#include "test_server.h"

namespace net_test {
namespace {

// 1048576, the body cap the refusals below name.
constexpr std::size_t kMiB = 1u << 20;

// headers are added to a body-less POST /echo. body_bytes is how much the client then tries to
// send. message_part is a substring expected in the JSON error.
struct Refusal {
  const char* name;
  std::vector<std::string> headers;
  std::size_t body_bytes;
  int status;
  const char* message_part;
};

class BodyFraming : public testing::TestWithParam<Refusal> {};

// Each is refused from its header alone, before any of its body is read.
TEST_P(BodyFraming, IsRefusedWithItsReason) {
  const Refusal& refusal = GetParam();
  TestServer server;
  Connection connection(server.port());
  std::string text = server.request("POST", "/echo", refusal.headers);
  connection.send(text);
  const Reply reply = connection.read_reply();
  EXPECT_EQ(reply.status, refusal.status) << reply.body;
  EXPECT_NE(reply.error().find(refusal.message_part), std::string::npos) << reply.body;
  // The refusal also asks for the connection to close.
  EXPECT_EQ(reply.header("connection"), "close");
  // The body the client goes on sending is not kept: the server closes.
  const std::string chunk(64u << 10, 'x');
  // Sends 64 KiB chunks until body_bytes is reached or send fails (no room for 5 s, or an error).
  // For Chunked64MiB that is up to 1024 chunks.
  for (std::size_t sent = 0; sent < refusal.body_bytes && connection.send(chunk);) sent += chunk.size();
  EXPECT_TRUE(connection.closed_within(5s));
}

// 1048577 is one byte over the cap. 99999999999 is far over it, so the client sends only kMiB
// after the refusal.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BodyFraming,
    testing::ValuesIn(std::vector<Refusal>{
        {"Chunked64MiB", {"Transfer-Encoding: chunked"}, 64 * kMiB, 411, "chunked"},
        {"Gzip", {"Content-Encoding: gzip", "Content-Length: 261000"}, 261000, 415, "gzip"},
        {"Deflate", {"Content-Encoding: deflate", "Content-Length: 1000"}, 1000, 415, "deflate"},
        {"OneMiBAndOne",
         {"Content-Length: 1048577"},
         kMiB + 1,
         413,
         "the request body is 1048577 bytes; at most 1048576 bytes (1 MiB) are taken"},
        {"Huge", {"Content-Length: 99999999999"}, kMiB, 413, "at most 1048576 bytes (1 MiB)"},
        {"UnknownExpectation", {"Expect: the-unexpected", "Content-Length: 10"}, 10, 417, "the-unexpected"},
    }),
    [](const testing::TestParamInfo<Refusal>& test_case) { return std::string(test_case.param.name); });

// The whole script is taken whatever its form content type, and the echo reports its length and
// the type.
TEST(RequestBodies, UpToTheCapAreTakenWhateverTheirContentType) {
  TestServer server;
  // curl --data-binary @script sends a script as a form.
  const std::string script(9000, 's');
  Reply reply =
      exchange(server.port(),
               server.request("POST", "/echo", {"Content-Type: application/x-www-form-urlencoded"}, script));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(),
            (nlohmann::json{{"bytes", 9000}, {"content_type", "application/x-www-form-urlencoded"}}));

  // Exactly kMiB is accepted, so the cap is inclusive.
  reply = exchange(server.port(), server.request("POST", "/echo", {}, std::string(kMiB, 'b')));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["bytes"], kMiB);
  // An identity encoding passes, unlike gzip and deflate.
  reply = exchange(server.port(), server.request("POST", "/echo", {"Content-Encoding: identity"}, "plain"));
  EXPECT_EQ(reply.status, 200) << reply.body;
}

// "100 Continue" arrives as a complete interim reply of its own. The final reply is then read from
// the same connection once the 5 bytes are sent.
TEST(RequestBodies, ExpectContinueIsAnsweredBeforeTheBody) {
  TestServer server;
  Connection connection(server.port());
  connection.send(server.request("POST", "/echo", {"Expect: 100-continue", "Content-Length: 5"}));
  EXPECT_EQ(connection.read_reply().status, 100);
  connection.send("hello");
  const Reply reply = connection.read_reply();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json()["bytes"], 5);
}

// Only 11 of the 100 declared bytes arrive ("only a part"). After 500 ms the server answers 408
// without waiting for the rest.
TEST(RequestBodies, ABodyThatStopsComingIsCutOffAtItsDeadline) {
  net::ServerConfig config = quick_config();
  config.limits.body_timeout = 500ms;
  TestServer server(config);
  Connection connection(server.port());
  connection.send(server.request("POST", "/echo", {"Content-Length: 100"}) + "only a part");
  const Reply reply = connection.read_reply(5s);
  EXPECT_EQ(reply.status, 408);
  EXPECT_EQ(reply.error(), "the request body did not arrive within 500 ms");
}

struct BadHeader {
  const char* name;
  std::string text;  // the request; PORT is replaced by the server's port
  int status;
  const char* message_part;
};

class MalformedRequest : public testing::TestWithParam<BadHeader> {};

// Only the first "PORT" is replaced. In TwoHosts the second Host line keeps the literal text, and
// it is still a second Host.
TEST_P(MalformedRequest, GetsAJsonError) {
  TestServer server;
  std::string text = GetParam().text;
  if (const std::size_t at = text.find("PORT"); at != std::string::npos)
    text.replace(at, 4, std::to_string(server.port()));
  const Reply reply = exchange(server.port(), text);
  EXPECT_EQ(reply.status, GetParam().status) << reply.body;
  EXPECT_NE(reply.error().find(GetParam().message_part), std::string::npos) << reply.body;
  // The server goes on serving.
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/hello")).body, "hello");
}

// LongUri is a 9000-byte query, over the 8192-byte target limit. The 100000-byte path also passes
// the header limit and is refused as a too-long request line. A 20000-byte field passes the
// 16384-byte header limit and gets 431.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedRequest,
    testing::ValuesIn(std::vector<BadHeader>{
        {"LongUri", "GET /hello?" + std::string(9000, 'q') + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 414,
         "the request target is longer than 8192 bytes (8 KiB)"},
        {"UriLongerThanTheHeaderLimit",
         "GET /" + std::string(100000, 'q') + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 414,
         "the request line is longer than"},
        {"HugeHeader",
         "GET /hello HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX-Big: " + std::string(20000, 'h') + "\r\n\r\n", 431,
         "the request header is larger than 16384 bytes (16 KiB)"},
        {"GarbageRequestLine", "NOT HTTP AT ALL\r\n\r\n", 400, "malformed"},
        {"BadHeaderField", "GET /hello HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nNo Colon Here\r\n\r\n", 400,
         "malformed"},
        {"NoHost", "GET /hello HTTP/1.1\r\n\r\n", 400, "Host"},
        {"TwoHosts", "GET /hello HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nHost: 127.0.0.1:PORT\r\n\r\n", 400,
         "Host"},
        {"BadEscape", "GET /hel%zzlo HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 400, "percent escape"},
        {"NulInPath", "GET /hel%00lo HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 400, "NUL"},
        {"AbsoluteTarget", "GET http://127.0.0.1/hello HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 400,
         "path"},
        {"UnknownMethod", "BREW /hello HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 501, "BREW"},
    }),
    [](const testing::TestParamInfo<BadHeader>& test_case) { return std::string(test_case.param.name); });

// Builds an object of numbered keys; object_of(3) gives {"0":0,"1":1,"2":2}.
std::string object_of(std::size_t keys) {
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

// 32768 keys are over the 10000-value limit, and 4000 are under it. For 4000 the handler reports
// 4000, the count of top-level members. 100 nested arrays pass the 64-level limit.
TEST(JsonBodies, AreCountedBeforeTheyAreBuilt) {
  TestServer server;
  // 32k keys took seconds to build as an ordered object; the count stops
  // such a body at the limit instead.
  Reply reply = exchange(server.port(), server.request("POST", "/json", {}, object_of(32768)));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.error(), "the JSON body has more than 10000 values");

  reply = exchange(server.port(), server.request("POST", "/json", {}, object_of(4000)));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["values"], 4000);

  reply = exchange(server.port(),
                   server.request("POST", "/json", {}, std::string(100, '[') + std::string(100, ']')));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.error(), "the JSON body is nested deeper than 64 levels");

  reply = exchange(server.port(), server.request("POST", "/json", {}, "{\"a\": tru}"));
  EXPECT_EQ(reply.status, 400);
  EXPECT_TRUE(reply.error().starts_with("the body is not JSON: parse error at line 1, column")) << reply.body;
}

// Forty clients sending their headers a byte at a time hold no thread: the
// others are answered at once, and the dribblers are cut off at the header
// deadline.
TEST(SlowClients, DoNotDelayOthers) {
  // One I/O thread and a 1.5 s header deadline. Forty connections each receive one byte per round.
  net::ServerConfig config = quick_config();
  config.io_threads = 1;
  config.limits.header_timeout = 1500ms;
  TestServer server(config);
  const std::string dribbled = server.request("GET", "/hello");
  std::vector<std::unique_ptr<Connection>> dribblers;
  for (int i = 0; i < 40; ++i) dribblers.push_back(std::make_unique<Connection>(server.port()));

  // Nine rounds send "GET /hell". With a 200 ms sleep plus each exchange, the rounds run past 1500
  // ms, so a dribbler's 408 may arrive mid-loop; it waits in the socket until the final reads.
  for (std::size_t byte = 0; byte < 9; ++byte) {
    for (const auto& dribbler : dribblers) dribbler->send(dribbled.substr(byte, 1));
    const Reply reply = exchange(server.port(), server.request("GET", "/hello"), 1s);
    EXPECT_EQ(reply.status, 200) << "normal request " << byte << " was not answered within a second";
    std::this_thread::sleep_for(200ms);
  }
  for (const auto& dribbler : dribblers) {
    const Reply reply = dribbler->read_reply(3s);
    EXPECT_EQ(reply.status, 408);
    EXPECT_EQ(reply.error(), "the request header did not arrive within 1500 ms");
  }
}

// After one answered request nothing more is sent. At the 300 ms header deadline the server closes
// without sending anything, so read_reply gives status 0 and the close is already seen.
TEST(SlowClients, AnIdleConnectionIsClosedQuietly) {
  net::ServerConfig config = quick_config();
  config.limits.header_timeout = 300ms;
  TestServer server(config);
  Connection connection(server.port());
  connection.send(server.request("GET", "/hello"));
  EXPECT_EQ(connection.read_reply().status, 200);
  EXPECT_EQ(connection.read_reply(3s).status, 0) << "no answer to no request";
  EXPECT_TRUE(connection.closed_within(1s));
}

}  // namespace
}  // namespace net_test
