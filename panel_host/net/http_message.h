// A request as a route handler sees it, and the answer it gives: plain data,
// free of the HTTP library underneath.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace panel_host::net {

enum class Method { Get, Head, Post, Put, Patch, Delete, Options };

// "GET", "POST", ...
std::string_view method_name(Method method);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  Method method = Method::Get;
  std::string target;  // as sent: path and query, still percent-encoded
  std::string path;    // percent-decoded, without the query
  HeaderList query;    // percent-decoded name and value pairs, in order
  HeaderList headers;
  std::string body;
  bool websocket_upgrade = false;  // asks to become a WebSocket

  // The first value of a header (case-blind name) or query parameter.
  std::optional<std::string_view> header(std::string_view name) const;
  std::optional<std::string_view> query_value(std::string_view name) const;
};

// A refusal a handler or a helper throws: the status and a message for the
// JSON error body.
struct HttpError {
  int status;
  std::string message;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  HeaderList headers;

  // A body of the type `content_type` names.
  static Response content(std::string content_type, std::string body, int status = 200);
  // `json` is JSON text.
  static Response json(std::string json, int status = 200);
  // {"error": MESSAGE}, on one line as the host writes JSON
  static Response error(int status, std::string_view message);
  static Response no_content();
};

// Splits a request target into its decoded path and query; throws HttpError
// 400 for a target that is not an origin-form path or has a bad escape.
void split_target(std::string_view target, std::string& path, HeaderList& query);

}  // namespace panel_host::net
