/*
 * Implements the plain request and response data that handlers see. Header lookup ignores letter
 * case, and query lookup matches names exactly; each returns the first match. The response
 * builders wrap an error message as one-line JSON. split_target cuts an origin-form target at the
 * first '?' and percent-decodes the path and each query name and value. A bad escape, or a NUL
 * after decoding, throws HttpError 400, which check_and_route turns into a refusal.
 */
#include "net/http_message.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace panel_host::net {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The four-iterator std::equal returns false when the lengths differ, before any character is
  // compared.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Returns -1 for anything that is not a hex digit, which decoded treats as a bad escape.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes (and '+' for a space in a query) decoded; a bad escape or
// a NUL is refused.
std::string decoded(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%') {
      // A '%' needs two characters after it: "%41" decodes to 'A', while "%4" at the end, or
      // "%zz", is refused.
      const bool complete = i + 2 < text.size();
      const int high = complete ? hex_digit(text[i + 1]) : -1;
      const int low = complete ? hex_digit(text[i + 2]) : -1;
      if (high < 0 || low < 0)
        throw HttpError{400, "the request target has a bad percent escape: " + std::string(text)};
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  // The NUL check runs after decoding, so "%00" is refused too.
  if (out.find('\0') != std::string::npos) throw HttpError{400, "the request target holds a NUL character"};
  return out;
}

}  // namespace

std::string_view method_name(Method method) {
  switch (method) {
    case Method::Get:
      return "GET";
    case Method::Head:
      return "HEAD";
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Patch:
      return "PATCH";
    case Method::Delete:
      return "DELETE";
    case Method::Options:
      return "OPTIONS";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const auto& [field, value] : headers)
    if (same_name(field, name)) return value;
  return std::nullopt;
}

std::optional<std::string_view> Request::query_value(std::string_view name) const {
  for (const auto& [field, value] : query)
    if (field == name) return value;
  return std::nullopt;
}

Response Response::content(std::string content_type, std::string body, int status) {
  return Response{
      .status = status, .content_type = std::move(content_type), .body = std::move(body), .headers = {}};
}

Response Response::json(std::string json, int status) {
  return content("application/json", std::move(json), status);
}

Response Response::error(int status, std::string_view message) {
  // One line with a blank after the colon, as the host writes JSON.
  const nlohmann::json text = message;
  // Invalid UTF-8 in the message is replaced rather than thrown on. A message of a "b" yields
  // {"error": "a \"b\""}.
  return json("{\"error\": " + text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}",
              status);
}

Response Response::no_content() {
  return Response{.status = 204, .content_type = {}, .body = {}, .headers = {}};
}

void split_target(std::string_view target, std::string& path, HeaderList& query) {
  if (target.empty() || target.front() != '/')
    throw HttpError{400, "the request target must be a path starting with '/'"};
  const std::size_t question = target.find('?');
  // The path is decoded without plus-as-space, so a '+' in a path stays '+'.
  path = decoded(target.substr(0, question), false);
  query.clear();
  if (question == std::string_view::npos) return;
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // Empty pairs, such as those from "&&" or a trailing '&', are skipped.
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    // Each pair is split at its first '='. "a=1&b&c=x+y&k=p=q" yields (a,"1"), (b,""), (c,"x y"),
    // (k,"p=q").
    query.emplace_back(decoded(pair.substr(0, equals), true), equals == std::string_view::npos
                                                                  ? std::string()
                                                                  : decoded(pair.substr(equals + 1), true));
  }
}

}  // namespace panel_host::net
