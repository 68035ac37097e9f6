/*
 * Decides whether an HTTP request may reach the server. admit requires exactly one Host header
 * naming an accepted host and port, then checks any Origin, and, when a token is set, looks for it
 * in the query, a Bearer header or a per-port cookie. The constructor builds the accepted names
 * (loopback, the bound address, the allowed hosts) that allows, names_this_server and
 * admits_origin share. An empty result from admit lets the request through; a Response is sent in
 * its place. make_token, token_problem and same_token make, vet and compare tokens.
 */
#include "net/access_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <random>
#include <stdexcept>

namespace panel_host::net {
namespace {

constexpr std::uint16_t kDefaultPort = 80;
constexpr std::size_t kShortestToken = 16;

char lower(char c) {
  // ASCII-only lowering, unlike std::tolower, so the result does not depend on the locale.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  // The four-iterator std::equal is false when the lengths differ, so a prefix never counts as
  // equal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

struct HostAndPort {
  std::string host;  // lower case; IPv6 in brackets
  std::optional<std::uint16_t> port;
};

// "name", "name:port", "[v6]" or "[v6]:port"; null when it is none of them.
std::optional<HostAndPort> parse_host(std::string_view text) {
  HostAndPort parsed;
  std::string_view rest;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // "[]" with nothing inside and a missing closing bracket are refused; inside, only hex digits,
    // colons and dots may appear, and the brackets are kept in host.
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    for (char c : text.substr(1, close - 1))
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return std::nullopt;
    parsed.host = text.substr(0, close + 1);
    rest = text.substr(close + 1);
  } else {
    const std::size_t colon = text.find(':');
    // With no colon, substr(0, npos) takes all of the text as the name; "a:b:c" gives name "a" and
    // rest ":b:c", whose port then fails to parse.
    const std::string_view name = text.substr(0, colon);
    if (name.empty()) return std::nullopt;
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
        return std::nullopt;
    parsed.host = name;
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
  }
  std::transform(parsed.host.begin(), parsed.host.end(), parsed.host.begin(), lower);
  if (rest.empty()) return parsed;
  // rest must be a colon and one to five digits; the 65535 check catches "99999". So
  // "localhost:8080" gives host "localhost" and port 8080, and "[::1]" gives host "[::1]" with no
  // port.
  if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
  unsigned port = 0;
  const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), port);
  if (error != std::errc() || end != rest.data() + rest.size() || port > 65535) return std::nullopt;
  parsed.port = static_cast<std::uint16_t>(port);
  return parsed;
}

bool is_wildcard(std::string_view address) {
  // An empty address also counts as a wildcard, so listening on every interface adds no name of
  // its own.
  return address == "0.0.0.0" || address == "::" || address == "[::]" || address.empty();
}

// An address as Host spells it: IPv6 in brackets.
std::string host_form(std::string_view address) {
  // A colon outside brackets means a bare IPv6 address: "::1" becomes "[::1]", while names and
  // IPv4 addresses are unchanged.
  if (address.find(':') != std::string_view::npos && !address.starts_with('['))
    return "[" + std::string(address) + "]";
  return std::string(address);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The target without its `token` query parameters: where the exchange sends
// the browser on.
std::string target_without_token(std::string_view target) {
  // For example, "/panel?token=abc&x=1" gives "/panel?x=1" and "/?token=abc" gives "/"; a bare
  // "token" and the empty pairs of "&&" are dropped too.
  const std::size_t question = target.find('?');
  std::string kept(target.substr(0, question));
  if (question == std::string_view::npos) return kept;
  std::string_view rest = target.substr(question + 1);
  char separator = '?';
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty() || pair == "token" || pair.starts_with("token=")) continue;
    kept += separator;
    kept += pair;
    separator = '&';
  }
  return kept;
}

// `text` as an HTML attribute's value; a quote becomes %27 so that it
// cannot end the refresh's quoted URL either.
std::string html_attribute(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "%27";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::size_t header_count(const Request& request, std::string_view name) {
  // Header names are compared without case, so "host" and "HOST" both count against the single
  // Host that admit requires.
  return static_cast<std::size_t>(
      std::count_if(request.headers.begin(), request.headers.end(),
                    [&](const auto& field) { return same_text_ignoring_case(field.first, name); }));
}

}  // namespace

AccessPolicy::AccessPolicy(std::string_view bound_address, std::uint16_t port,
                           const std::vector<std::string>& allowed_hosts, std::string token)
    : port_(port), token_(std::move(token)), cookie_name_("token_" + std::to_string(port)) {
  // An empty token turns the token check off; a non-empty one that token_problem refuses stops
  // construction with invalid_argument.
  if (!token_.empty())
    if (const std::optional<std::string> problem = token_problem(token_))
      throw std::invalid_argument(*problem);
  for (const char* loopback : {"localhost", "127.0.0.1", "[::1]"})
    names_.push_back({.host = loopback, .port = port, .bare_allowed = true});
  if (!is_wildcard(bound_address)) {
    const std::optional<HostAndPort> bound = parse_host(host_form(bound_address));
    if (!bound) throw std::invalid_argument("cannot use " + std::string(bound_address) + " as a host name");
    names_.push_back({.host = bound->host, .port = port, .bare_allowed = true});
  }
  for (const std::string& allowed : allowed_hosts) {
    // A bare IPv6 address has colons but no port.
    const bool bare_ipv6 = std::count(allowed.begin(), allowed.end(), ':') > 1 && !allowed.starts_with('[');
    const std::optional<HostAndPort> name = parse_host(bare_ipv6 ? host_form(allowed) : allowed);
    if (!name)
      throw std::invalid_argument("allowed host " + allowed +
                                  ": expected NAME or NAME:PORT (IPv6 as [ADDRESS])");
    // An explicit port ties the name to that port, and since a Host without a port means 80, the
    // bare name is allowed only for port 80; a name given without a port takes the server's port
    // and may also come bare.
    if (name->port)
      names_.push_back(
          {.host = name->host, .port = *name->port, .bare_allowed = *name->port == kDefaultPort});
    else
      names_.push_back({.host = name->host, .port = port, .bare_allowed = true});
  }
}

bool AccessPolicy::allows(std::string_view host, std::optional<std::uint16_t> port) const {
  return std::any_of(names_.begin(), names_.end(), [&](const Name& name) {
    // A Host that has a port must match the entry's port exactly; one without a port needs
    // bare_allowed.
    return name.host == host && (port ? *port == name.port : name.bare_allowed);
  });
}

bool AccessPolicy::names_this_server(std::string_view host_header) const {
  const std::optional<HostAndPort> host = parse_host(host_header);
  return host && allows(host->host, host->port);
}

bool AccessPolicy::admits_origin(std::string_view origin) const {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() <= kScheme.size() || !same_text_ignoring_case(origin.substr(0, kScheme.size()), kScheme))
    return false;
  const std::optional<HostAndPort> host = parse_host(origin.substr(kScheme.size()));
  // A browser leaves out the scheme's own port.
  return host && allows(host->host, host->port.value_or(kDefaultPort));
}

bool AccessPolicy::has_token(const Request& request) const {
  for (const auto& [field, value] : request.headers) {
    if (same_text_ignoring_case(field, "Authorization")) {
      const std::string_view credentials = trimmed(value);
      // "Bearer " is matched without case and needs at least one character after it; what follows,
      // trimmed, must equal the token.
      if (credentials.size() > 7 && same_text_ignoring_case(credentials.substr(0, 7), "Bearer ") &&
          same_token(trimmed(credentials.substr(7)), token_))
        return true;
    } else if (same_text_ignoring_case(field, "Cookie")) {
      std::string_view rest = value;
      while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view pair = trimmed(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const std::size_t equals = pair.find('=');
        // The cookie name must match exactly; its port suffix keeps servers on different ports of
        // one host apart, because browsers share cookies across ports.
        if (equals != std::string_view::npos && pair.substr(0, equals) == cookie_name_ &&
            same_token(pair.substr(equals + 1), token_))
          return true;
      }
    }
  }
  return false;
}

std::optional<Response> AccessPolicy::admit(const Request& request) const {
  const std::optional<std::string_view> host = request.header("Host");
  // A missing Host and a repeated one are both refused with 400, before any name check.
  if (!host || header_count(request, "Host") != 1)
    return Response::error(400, "the request must have exactly one Host header");
  if (!names_this_server(*host))
    return Response::error(403, "Host: " + std::string(*host) +
                                    " does not name this server; it answers to localhost:" +
                                    std::to_string(port_) + " and the host names it is given");
  if (const std::optional<std::string_view> origin = request.header("Origin");
      origin && !admits_origin(*origin))
    return Response::error(403, "pages from " + std::string(*origin) + " may not use this server");
  if (token_.empty()) return std::nullopt;

  const bool page_visit = request.method == Method::Get || request.method == Method::Head;
  // A query token counts only on GET or HEAD; on any other method it is ignored, and the request
  // goes on to the header and cookie check.
  if (const std::optional<std::string_view> given = request.query_value("token"); given && page_visit) {
    if (!same_token(*given, token_))
      return Response::error(401, "the token in the URL is not this server's token");
    // Not a 303: after a cross-site link, a redirect would still be
    // cross-site and the browser would hold the SameSite=Strict cookie back;
    // a refresh from this page of our own is same-site.
    const std::string next = html_attribute(target_without_token(request.target));
    Response exchange{.status = 200,
                      .content_type = "text/html; charset=utf-8",
                      .body = "<!doctype html><meta http-equiv=\"refresh\" content=\"0; url=&#39;" + next +
                              "&#39;\"><title>Opening</title><a href=\"" + next + "\">Open</a>\n",
                      .headers = {}};
    // no-store keeps the exchange page out of caches, and no-referrer keeps the token URL out of
    // the Referer sent by the page it leads to.
    exchange.headers = {{"Set-Cookie", cookie_name_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict"},
                        {"Cache-Control", "no-store"},
                        {"Referrer-Policy", "no-referrer"}};
    return exchange;
  }
  if (has_token(request)) return std::nullopt;
  Response refusal =
      Response::error(401,
                      "this server needs its token: open the URL it printed (ending in ?token=...) or send "
                      "Authorization: Bearer TOKEN");
  refusal.headers.emplace_back("WWW-Authenticate", "Bearer");
  return refusal;
}

std::string make_token() {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::random_device device;
  std::array<std::uint8_t, 32> bytes{};
  // Fills the 32 bytes from four-byte words of std::random_device.
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = device();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  std::string token;
  std::uint32_t bits = 0;
  int held = 0;
  // Each byte adds 8 bits and every 6 bits held give one character; bits above those held are left
  // behind. The 256 bits give 42 characters, with 4 bits left over.
  for (std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      token += kAlphabet[(bits >> held) & 63u];
    }
  }
  // The last 4 bits are shifted up by 2 to make one more character, for 43 characters in all and
  // no padding.
  if (held > 0) token += kAlphabet[(bits << (6 - held)) & 63u];
  return token;
}

std::optional<std::string> token_problem(std::string_view token) {
  if (token.size() < kShortestToken)
    return "a token needs " + std::to_string(kShortestToken) + " characters or more";
  for (char c : token)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~'))
      return "a token is made of the letters A-Z and a-z, the digits and - _ . ~";
  return std::nullopt;
}

bool same_token(std::string_view given, std::string_view expected) {
  // A length mismatch marks a difference from the start, and the loop still runs over every
  // character of expected with no early exit; past the end of given, expected[i] is compared with
  // itself xor 1, which always differs.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i]) ^
                  static_cast<unsigned char>(i < given.size() ? given[i] : expected[i] ^ 1);
  // An empty expected token never matches, not even an empty given one.
  return difference == 0 && !expected.empty();
}

}  // namespace panel_host::net
