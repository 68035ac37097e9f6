// Who may use the server: requests must name it in Host, pages of other
// sites may not use it (Origin), and with a token every request carries it,
// as a cookie the page got in exchange for the token in its URL or as
// `Authorization: Bearer TOKEN`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_message.h"

namespace panel_host::net {

class AccessPolicy {
 public:
  // The names requests may give in Host and Origin: localhost, 127.0.0.1,
  // [::1], `bound_address` unless it is a wildcard, and `allowed_hosts`
  // (NAME, or NAME:PORT for a name reached through another port). An empty
  // `token` lets everyone who passes those checks in. Throws
  // std::invalid_argument for a token or host name it cannot use.
  AccessPolicy(std::string_view bound_address, std::uint16_t port,
               const std::vector<std::string>& allowed_hosts, std::string token);

  // Null when `request` may go on to its route; otherwise the answer: an
  // error (400/403 for Host, 403 for Origin, 401 without the token) or the
  // token exchange: a GET with the right `token` in its query gets the
  // cookie (HttpOnly, SameSite=Strict, Path=/) and a page that refreshes to
  // the same URL without the token.
  std::optional<Response> admit(const Request& request) const;

  bool names_this_server(std::string_view host_header) const;
  bool admits_origin(std::string_view origin) const;
  const std::string& cookie_name() const { return cookie_name_; }

 private:
  struct Name {
    std::string host;  // lower case; IPv6 in brackets
    std::uint16_t port;
    bool bare_allowed;  // Host may leave the port out
  };
  bool has_token(const Request& request) const;
  bool allows(std::string_view host, std::optional<std::uint16_t> port) const;

  std::vector<Name> names_;
  std::uint16_t port_;
  std::string token_;
  std::string cookie_name_;
};

// 256 random bits from the system's generator, base64url (43 characters).
std::string make_token();
// Why `token` cannot be used (fewer than 16 characters, or others than
// A-Z a-z 0-9 - _ . ~), or null.
std::optional<std::string> token_problem(std::string_view token);
// Compares in time that depends on the lengths only.
bool same_token(std::string_view given, std::string_view expected);

}  // namespace panel_host::net
