// Who may use the server: Host must name it (DNS rebinding), Origin must be
// one of its own pages, a token when there is one, and read-only servers
// refuse the routes that drive.
#include <gtest/gtest.h>

#include <set>

#include "net/access_policy.h"
#include "test_server.h"

namespace net_test {
namespace {

// Replaces each "PORT" with the server's port and "OTHER" with another.
std::string with_port(std::string text, std::uint16_t port) {
  // Each pass searches again from the start, which ends because the port's digits never contain
  // "PORT": with port 8080, "Host: localhost:PORT" becomes "Host: localhost:8080".
  for (std::size_t at; (at = text.find("PORT")) != std::string::npos;)
    text.replace(at, 4, std::to_string(port));
  // OTHER becomes the next port, or 1 when the server is on 65535, so it is always a valid port
  // number and never the server's own: 8080 gives 8081.
  for (std::size_t at; (at = text.find("OTHER")) != std::string::npos;)
    text.replace(at, 5, std::to_string(port == 65535 ? 1 : port + 1));
  return text;
}

// One row of the table: the name gtest shows, the request's method and target, raw header lines
// that may hold PORT or OTHER, and the status expected.
struct Visit {
  const char* name;
  const char* method;
  const char* target;
  std::vector<std::string> headers;
  int status;
};

class HostAndOrigin : public testing::TestWithParam<Visit> {};

// Sends one request built from the row and checks its status; any refusal (400 or above) must also
// carry an error text.
TEST_P(HostAndOrigin, DecideWhoIsServed) {
  net::ServerConfig config = quick_config();
  // A name listed without a port passes with the server's port or none (AllowedName,
  // AllowedNameWithoutPort); one listed with a port passes only with that port (AllowedNameAndPort
  // against AllowedNameOtherPort).
  config.allowed_hosts = {"panel.example", "screens.example:8080"};
  TestServer server(config);
  std::vector<std::string> headers;
  for (const std::string& header : GetParam().headers) headers.push_back(with_port(header, server.port()));
  // POST rows send a fixed body; GET rows send none.
  const std::string body = std::string_view(GetParam().method) == "POST" ? "set 74 12345" : "";
  Connection connection(server.port());
  connection.send(server.request(GetParam().method, GetParam().target, headers, body));
  // An admitted /events request answers with a stream that does not end, so only its header, up to
  // the blank line, is read instead of a whole reply.
  if (std::string_view(GetParam().target) == "/events" && GetParam().status == 200) {
    EXPECT_NE(connection.read_until("\r\n\r\n").find("200 OK"), std::string::npos);
    return;
  }
  const Reply reply = connection.read_reply();
  EXPECT_EQ(reply.status, GetParam().status) << reply.body;
  if (reply.status >= 400) {
    EXPECT_FALSE(reply.error().empty()) << reply.body;
  }
}

// A Host without a port passes (LoopbackWithoutPort), but an Origin without the port is refused
// (PageWithoutPort), as are https and "null" Origins; a request with no Origin is served
// (NoOrigin). The last argument makes each row's name the test's name, so names must stay unique
// and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Visits, HostAndOrigin,
    testing::ValuesIn(std::vector<Visit>{
        // A page of evil.example whose name was rebound to 127.0.0.1.
        {"RebindingDrives",
         "POST",
         "/echo",
         {"Host: evil.example:PORT", "Origin: http://evil.example:PORT"},
         403},
        {"RebindingReads", "GET", "/hello", {"Host: evil.example:PORT"}, 403},
        {"RebindingReadsThePage", "GET", "/", {"Host: evil.example:PORT"}, 403},
        {"RebindingStreams", "GET", "/events", {"Host: evil.example:PORT"}, 403},
        {"RebindingWithoutPort", "GET", "/hello", {"Host: evil.example"}, 403},
        {"WildcardAddressName", "GET", "/hello", {"Host: 0.0.0.0:PORT"}, 403},
        {"Localhost", "GET", "/hello", {"Host: localhost:PORT"}, 200},
        {"LocalhostInCapitals", "GET", "/hello", {"Host: LocalHost:PORT"}, 200},
        {"LoopbackWithoutPort", "GET", "/hello", {"Host: 127.0.0.1"}, 200},
        {"Ipv6Loopback", "GET", "/hello", {"Host: [::1]:PORT"}, 200},
        {"AnotherPort", "GET", "/hello", {"Host: localhost:OTHER"}, 403},
        {"AllowedName", "GET", "/events", {"Host: panel.example:PORT"}, 200},
        {"AllowedNameWithoutPort", "GET", "/hello", {"Host: panel.example"}, 200},
        {"AllowedNameAndPort", "GET", "/hello", {"Host: screens.example:8080"}, 200},
        {"AllowedNameOtherPort", "GET", "/hello", {"Host: screens.example:PORT"}, 403},
        {"NameSuffix", "GET", "/hello", {"Host: localhost.evil.example:PORT"}, 403},
        {"UserInfo", "GET", "/hello", {"Host: evil@localhost:PORT"}, 403},
        {"OwnPage", "POST", "/echo", {"Origin: http://127.0.0.1:PORT"}, 200},
        {"OwnPageByName", "POST", "/echo", {"Host: localhost:PORT", "Origin: http://localhost:PORT"}, 200},
        {"AllowedNamesPage",
         "POST",
         "/echo",
         {"Host: panel.example:PORT", "Origin: http://panel.example:PORT"},
         200},
        {"OtherSite", "POST", "/echo", {"Origin: http://evil.example:PORT"}, 403},
        {"OtherPortsPage", "POST", "/echo", {"Origin: http://127.0.0.1:OTHER"}, 403},
        {"PageWithoutPort", "POST", "/echo", {"Origin: http://127.0.0.1"}, 403},
        {"SecurePage", "POST", "/echo", {"Origin: https://127.0.0.1:PORT"}, 403},
        {"SandboxedPage", "POST", "/echo", {"Origin: null"}, 403},
        {"OtherSiteReads", "GET", "/hello", {"Origin: http://evil.example"}, 403},
        {"NoOrigin", "POST", "/echo", {}, 200},
    }),
    [](const testing::TestParamInfo<Visit>& test_case) { return std::string(test_case.param.name); });

// A wildcard address is no name: with it, only the loopback names and the
// names given pass, and pages may come from those alone.
TEST(AccessPolicy, AWildcardBindAdmitsNoOtherSite) {
  const net::AccessPolicy policy("0.0.0.0", 8080, {"192.168.1.20"}, "");
  EXPECT_FALSE(policy.names_this_server("evil.example:8080"));
  EXPECT_FALSE(policy.admits_origin("http://evil.example:8080"));
  EXPECT_FALSE(policy.names_this_server("0.0.0.0:8080"));
  EXPECT_TRUE(policy.names_this_server("192.168.1.20:8080"));
  EXPECT_TRUE(policy.admits_origin("http://192.168.1.20:8080"));
  EXPECT_FALSE(policy.admits_origin("http://192.168.1.20:8081"));

  // IPv6 hosts must be bracketed as in URLs: "[fd00::5]" passes, bare "fd00::5" does not. With
  // port 80 given, a Host or Origin without a port passes. A listed name that is not a host name
  // makes the constructor throw.
  const net::AccessPolicy on_ipv6("fd00::5", 80, {"fd00::6"}, "");
  EXPECT_TRUE(on_ipv6.names_this_server("[fd00::5]"));
  EXPECT_TRUE(on_ipv6.admits_origin("http://[fd00::6]"));
  EXPECT_FALSE(on_ipv6.names_this_server("fd00::5"));
  EXPECT_THROW(net::AccessPolicy("127.0.0.1", 80, {"bad name!"}, ""), std::invalid_argument);
}

// Each test gets a server with a fixed token. The cookie's name carries the server's port
// (token_8080 on 8080), so a right value under another port's name is refused.
class Token : public testing::Test {
 protected:
  static net::ServerConfig with_token() {
    net::ServerConfig config = quick_config();
    config.token = kToken;
    return config;
  }
  std::string cookie() const { return "Cookie: token_" + std::to_string(server_.port()) + "=" + kToken; }
  Reply visit(std::string_view method, std::string_view target, const std::vector<std::string>& headers = {},
              std::string_view body = {}) {
    // Each visit is one request on its own connection.
    return exchange(server_.port(), server_.request(method, target, headers, body));
  }

  static constexpr const char* kToken = "k2J9-x_Qm4vTn8Lw0pRs7YzA";
  TestServer server_{with_token()};
};

// Not a redirect: after a link from another site, a redirect's request
// would be cross-site too and Chromium would hold the SameSite=Strict cookie
// back (tried: 401 on /). A refresh from the server's own page is same-site.
TEST_F(Token, IsTradedForACookieOnThePagesUrl) {
  // The token in the query is traded for the cookie, and the page's body must not echo the token.
  Reply reply = visit("GET", std::string("/?token=") + kToken);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("set-cookie"),
            "token_" + std::to_string(server_.port()) + "=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(reply.header("referrer-policy"), "no-referrer");
  EXPECT_EQ(reply.header("cache-control"), "no-store");
  EXPECT_EQ(reply.header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(reply.body.find(R"(<meta http-equiv="refresh" content="0; url=&#39;/&#39;">)"), std::string::npos)
      << reply.body;
  EXPECT_EQ(reply.body.find(kToken), std::string::npos);

  // The token parameter is dropped from the refresh URL and the rest kept in order, escaped for an
  // HTML attribute: zoom=2&token=…&touch&q='x' becomes zoom=2&amp;touch&amp;q=%27x%27.
  reply = visit("GET", std::string("/screen/Main?zoom=2&token=") + kToken + "&touch&q='x'");
  EXPECT_NE(reply.body.find("url=&#39;/screen/Main?zoom=2&amp;touch&amp;q=%27x%27&#39;"), std::string::npos)
      << reply.body;

  // With the cookie alone, the page, an event stream and a POST all pass.
  EXPECT_EQ(visit("GET", "/", {cookie()}).body, "page");
  Connection stream(server_.port());
  stream.send(server_.request("GET", "/events", {cookie()}));
  // The stream never ends, so it is read only up to its first event.
  EXPECT_NE(stream.read_until("event: hello").find("200 OK"), std::string::npos);
  EXPECT_EQ(visit("POST", "/echo", {cookie()}, "x").status, 200);
}

TEST_F(Token, IsTakenAsABearer) {
  // The scheme is matched without regard to case, and extra spaces before the token are allowed.
  EXPECT_EQ(visit("POST", "/echo", {std::string("Authorization: Bearer ") + kToken}, "x").status, 200);
  EXPECT_EQ(visit("GET", "/hello", {std::string("authorization: bearer  ") + kToken}).status, 200);
}

TEST_F(Token, IsRequiredOfEveryRequest) {
  const std::string wrong = "k2J9-x_Qm4vTn8Lw0pRs7YzB";
  // Each case fails another way: no credential, a wrong last character, the Basic scheme, a wrong
  // cookie value, the right value under another port's cookie name, and the value missing its
  // first character.
  for (const auto& headers : std::vector<std::vector<std::string>>{
           {},
           {"Authorization: Bearer " + wrong},
           {"Authorization: Basic " + std::string(kToken)},
           {"Cookie: token_" + std::to_string(server_.port()) + "=" + wrong},
           {"Cookie: token_1=" + std::string(kToken)},
           {"Cookie: token_" + std::to_string(server_.port()) + "=" + std::string(kToken).substr(1)},
       }) {
    const Reply reply = visit("GET", "/hello", headers);
    // Every refusal is 401 with a Bearer challenge.
    EXPECT_EQ(reply.status, 401) << (headers.empty() ? "none" : headers[0]);
    EXPECT_EQ(reply.header("www-authenticate"), "Bearer");
    EXPECT_TRUE(reply.error().starts_with("this server needs its token")) << reply.body;
  }
  // A wrong token in the URL has its own message and sets no cookie.
  const Reply reply = visit("GET", "/?token=" + wrong);
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.error(), "the token in the URL is not this server's token");
  EXPECT_EQ(reply.header("set-cookie"), "");
  // The token does not stand in for the Host check.
  EXPECT_EQ(visit("GET", "/hello", {cookie(), "Host: evil.example:" + std::to_string(server_.port())}).status,
            403);
}

// Twenty tokens are all 43 characters long, all pass token_problem, and all differ.
TEST(Tokens, AreRandomAndUrlSafe) {
  std::set<std::string> made;
  for (int i = 0; i < 20; ++i) {
    const std::string token = net::make_token();
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(net::token_problem(token), std::nullopt) << token;
    made.insert(token);
  }
  EXPECT_EQ(made.size(), 20u);
  // same_token compares whole strings: one character off or one short is unequal, and even two
  // empty strings are not the same token.
  EXPECT_TRUE(net::same_token("abcdefghijklmnop", "abcdefghijklmnop"));
  EXPECT_FALSE(net::same_token("abcdefghijklmnoq", "abcdefghijklmnop"));
  EXPECT_FALSE(net::same_token("abcdefghijklmno", "abcdefghijklmnop"));
  EXPECT_FALSE(net::same_token("", ""));
  // token_problem refuses a short string and one with spaces.
  EXPECT_NE(net::token_problem("short"), std::nullopt);
  EXPECT_NE(net::token_problem("sixteen chars ok"), std::nullopt) << "spaces";

  // A bad token is reported by start(), not by the Server's constructor.
  net::ServerConfig config = quick_config();
  config.token = "abc";
  net::Server server(config);
  EXPECT_THROW(server.start(), net::ServerError);
}

// A read-only server refuses a POST with 403 and a message naming the method and path, yet still
// serves GET routes, the page and event streams.
TEST(ReadOnly, WatchesButDoesNotDrive) {
  net::ServerConfig config = quick_config();
  config.read_only = true;
  TestServer server(config);
  const Reply refused = exchange(server.port(), server.request("POST", "/echo", {}, "set 74 1"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.error(), "this server is read-only: it shows the panel but takes no input (POST /echo)");
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/hello")).body, "hello");
  EXPECT_EQ(exchange(server.port(), server.request("GET", "/")).body, "page");
  Connection stream(server.port());
  stream.send(server.request("GET", "/events"));
  EXPECT_NE(stream.read_until("event: hello").find("200 OK"), std::string::npos);
}

}  // namespace
}  // namespace net_test
