/*
 * Builds the server that the tests talk to. quick_config shortens the header, body and write
 * timeouts to 2 s. The TestServer constructor registers fixed routes and a fallback and then
 * starts the server, and the destructor stops it. GET /later puts its Responder in a queue guarded
 * by mutex_ and signalled through arrived_; take_later removes the oldest entry, so a test can
 * answer from another thread. request builds raw request text with the server's own port in Host.
 */
#include "test_server.h"

#include <stdexcept>

#include "net/json_body.h"

namespace net_test {

net::ServerConfig quick_config() {
  net::ServerConfig config;
  config.limits.header_timeout = 2s;
  config.limits.body_timeout = 2s;
  config.limits.write_timeout = 2s;
  return config;
}

TestServer::TestServer(net::ServerConfig config, net::StreamLimits streams)
    : publisher_(streams), server_(std::move(config)) {
  using net::Access;
  using net::Method;
  using net::Request;
  using net::Responder;
  using net::Response;
  server_.route(Method::Get, "/hello", Access::Watch, [](Request, Responder responder) {
    responder.send(Response::content("text/plain", "hello"));
  });
  server_.route(Method::Get, "/query", Access::Watch, [](Request request, Responder responder) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [name, value] : request.query) pairs.push_back({name, value});
    responder.send(Response::json(pairs.dump()));
  });
  server_.route(Method::Post, "/echo", Access::Drive, [](Request request, Responder responder) {
    const nlohmann::json echo = {{"bytes", request.body.size()},
                                 {"content_type", request.header("Content-Type").value_or("")}};
    responder.send(Response::json(echo.dump()));
  });
  server_.route(Method::Post, "/json", Access::Drive, [](Request request, Responder responder) {
    // Refusals from parse_json_body are not caught here; the tests expect them back as 400 JSON
    // errors.
    const nlohmann::json body = net::parse_json_body(request.body);
    // body.size() counts top-level members, so an object of 4000 keys reports 4000.
    responder.send(Response::json(nlohmann::json{{"values", body.size()}}.dump()));
  });
  server_.route(Method::Get, "/later", Access::Watch, [this](Request, Responder responder) {
    std::lock_guard lock(mutex_);
    later_.push_back(std::move(responder));
    arrived_.notify_all();
  });
  server_.route(Method::Get, "/events", Access::Watch, [this](Request, Responder responder) {
    net::Subscription subscription = publisher_.subscribe();
    // The first event is sent only when the subscription is valid; stream gets the subscription
    // either way.
    if (subscription) subscription.send(net::StreamMessage::event("hello", "{\"first\":true}"));
    responder.stream(std::move(subscription));
  });
  server_.fallback([](Request request, Responder responder) {
    // Any path but "/" throws HttpError, which the tests expect as a JSON 404 naming the path.
    if (request.path != "/") throw net::HttpError{404, "no page at " + request.path};
    responder.send(Response::content("text/html", "page"));
  });
  server_.start();
}

TestServer::~TestServer() {
  server_.stop();
}

net::Responder TestServer::take_later(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Waiting on the predicate guards against spurious wakeups and against a request that was queued
  // before the wait began.
  if (!arrived_.wait_for(lock, timeout, [this] { return !later_.empty(); }))
    throw std::runtime_error("no GET /later came");
  // Oldest first: the front is taken, then erased.
  net::Responder taken = later_.front();
  later_.erase(later_.begin());
  return taken;
}

std::string TestServer::request(std::string_view method, std::string_view target,
                                const std::vector<std::string>& headers, std::string_view body) const {
  return request_text(method, target, port(), headers, body);
}

}  // namespace net_test
