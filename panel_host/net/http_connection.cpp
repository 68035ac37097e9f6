// One HTTP/1.1 connection: requests read under deadlines and limits,
// checked, handed to their route, and answered when the Responder says so.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <limits>
#include <variant>

#include "net/server_core.h"

namespace panel_host::net {
namespace detail {
namespace {

// After an answer that closes the connection, what the client still sends
// is read and dropped this long, so that it reads the answer rather than a
// reset.
constexpr std::chrono::milliseconds kLingerTime{1000};
// Size of the scratch buffer each drain read fills and throws away; it is allocated only when a
// connection lingers.
constexpr std::size_t kDrainBytes = 4096;
// A connection's read buffer grows to take a large body; an idle one keeps
// no more than this.
constexpr std::size_t kKeptBufferBytes = 64u << 10;

// Adds a KiB or MiB figure only for an exact multiple: 1048576 gives "1048576 bytes (1 MiB)",
// 16384 gives "16384 bytes (16 KiB)", and 1500 stays "1500 bytes".
std::string in_bytes(std::size_t bytes) {
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
    text += " (" + std::to_string(bytes >> 20) + " MiB)";
  else if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
    text += " (" + std::to_string(bytes >> 10) + " KiB)";
  return text;
}

// Whole seconds are shown as seconds and anything else in milliseconds: 10000 gives "10 s", 1500
// gives "1500 ms".
std::string in_seconds(std::chrono::milliseconds time) {
  const auto count = time.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
  return std::to_string(count) + " ms";
}

// Any verb not listed here gives nullopt, and check_and_route answers that request with 501 and
// closes.
std::optional<Method> method_of(http::verb verb) {
  switch (verb) {
    case http::verb::get:
      return Method::Get;
    case http::verb::head:
      return Method::Head;
    case http::verb::post:
      return Method::Post;
    case http::verb::put:
      return Method::Put;
    case http::verb::patch:
      return Method::Patch;
    case http::verb::delete_:
      return Method::Delete;
    case http::verb::options:
      return Method::Options;
    default:
      return std::nullopt;
  }
}

// Matches Beast's HTTP error category, taken from any of its codes. end_of_stream and
// partial_message are in that category but mean the client stopped sending, so they fall through
// to a silent finish. Callers test header_limit and body_limit first, so those never reach here.
bool is_http_parse_error(const boost::system::error_code& error) {
  return error.category() == http::make_error_code(http::error::bad_method).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message;
}

std::string_view view(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

// respond uses this to turn away a header name, value or content type that would break the header
// block into extra lines.
bool holds_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Only ASCII letters are folded, which is enough for the header tokens compared here.
std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

// A connection owned by shared pointers: the registry holds one reference, and every pending
// handler captures shared_from_this. Control runs read_request, on_header, check_and_route, then
// read_body and on_body when a body follows, then dispatch. The handler's answer comes back
// through PendingAnswer as deliver, then respond, then on_written, which either reads the next
// request or lingers. All handlers run on the socket's executor, a strand per accepted socket.
// closed_ makes every late completion a no-op.
class HttpConnection : public Session, public std::enable_shared_from_this<HttpConnection> {
 public:
  // The timer takes the stream's executor, so deadline wakes are serialised with the I/O
  // completions that read timed_out_.
  HttpConnection(ServerCore& core, tcp::socket socket)
      : core_(core), stream_(std::move(socket)), deadline_(stream_.get_executor()) {}

  auto executor() { return stream_.get_executor(); }
  void start() { read_request(); }
  // May be called from any thread, as Registry::close_all is. finish is therefore posted onto the
  // connection through the gate rather than called here.
  void close() override {
    post_to(*core_.gate, weak_from_this(), [](HttpConnection& connection) { connection.finish(); });
  }
  // Both deliver overloads run on the connection's executor, posted there by PendingAnswer.
  void deliver(Response response);
  void deliver(Subscription subscription);

 private:
  const ServerLimits& limits() const { return core_.config.limits; }
  void read_request();
  void on_header(boost::system::error_code error);
  void check_and_route();
  void read_body();
  void on_body(boost::system::error_code error);
  void dispatch();
  // Answers and ends the exchange (and the connection when `close`).
  void respond(Response response, bool close);
  void on_written(boost::system::error_code error, bool keep_alive);
  void linger();
  void drain();
  void finish();
  // A deadline for the operation under way: when it passes, the operation is
  // cancelled (the socket stays open for the answer that says so) and
  // timed_out_ is set.
  void arm(std::chrono::milliseconds time);
  void disarm();

  ServerCore& core_;
  beast::tcp_stream stream_;
  asio::steady_timer deadline_;
  std::uint64_t deadline_number_ = 0;  // a deadline's wake that finds another number is stale
  // Cancellation shows up as an ordinary error in the read handlers. This flag is what tells a
  // deadline apart from a client failure.
  bool timed_out_ = false;
  // Kept across requests, so bytes of a pipelined next request read along with this one are parsed
  // next time.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // Moved into the handler by dispatch. deliver(Subscription) still reads websocket_upgrade
  // afterwards; a moved bool keeps its value.
  Request request_;
  // Points into core_.routes, which route() and fallback() only change before start.
  const Route* route_ = nullptr;
  bool head_ = false;
  bool keep_alive_ = false;
  // While true, bytes of this request's body are still in the stream. respond then never keeps the
  // connection alive, since those bytes would be parsed as the next request.
  bool body_unread_ = false;
  bool waiting_ = false;  // for the handler's answer
  bool closed_ = false;
  std::unique_ptr<char[]> drained_;  // for lingering only
};

void HttpConnection::read_request() {
  // A big body can leave the buffer large. It is shrunk between requests, and any pipelined bytes
  // it still holds are kept.
  if (buffer_.capacity() > kKeptBufferBytes) buffer_.shrink_to_fit();
  // A fresh parser for each request; the previous one's message is finished with.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits().header_bytes));
  // The body's length is judged once the header is in, with a clearer answer
  // than the parser's; its limit is set for reading the body.
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  // The header deadline also covers the idle wait between keep-alive requests.
  arm(limits().header_timeout);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](boost::system::error_code error, std::size_t) { self->on_header(error); });
}

void HttpConnection::on_header(boost::system::error_code error) {
  // Disarmed first, so a wake that is already late cannot cancel whatever operation starts next.
  disarm();
  if (closed_) return;
  // A timeout with some request bytes seen gets a 408. With nothing seen, the connection was idle
  // between requests and is closed without a word.
  if (error && timed_out_) {
    if (parser_->got_some() || buffer_.size() > 0)
      respond(Response::error(
                  408, "the request header did not arrive within " + in_seconds(limits().header_timeout)),
              true);
    else
      finish();  // an idle connection between requests
    return;
  }
  // If no newline arrived before the header limit, the request line alone filled it and the answer
  // is 414. Otherwise the header fields overflowed and the answer is 431.
  if (error == http::error::header_limit) {
    const auto data = buffer_.cdata();
    const std::string_view received(static_cast<const char*>(data.data()), data.size());
    if (received.find('\n') == std::string_view::npos)
      respond(Response::error(414, "the request line is longer than " + in_bytes(limits().target_bytes)),
              true);
    else
      respond(Response::error(431, "the request header is larger than " + in_bytes(limits().header_bytes)),
              true);
    return;
  }
  // After a parse error the position in the stream is unknown, so the 400 always closes.
  if (is_http_parse_error(error)) {
    respond(Response::error(400, "the request is malformed: " + error.message()), true);
    return;
  }
  if (error) {
    finish();  // the client went away
    return;
  }
  check_and_route();
}

void HttpConnection::check_and_route() {
  const http::request<http::string_body>& message = parser_->get();
  // Worked out before any check, so every refusal below knows whether a body still follows. A 404
  // to a POST with Content-Length: 10 therefore closes the connection.
  body_unread_ = parser_->chunked() || parser_->content_length().value_or(0) > 0;
  keep_alive_ = message.keep_alive();
  head_ = message.method() == http::verb::head;

  // By default target_bytes (8 KiB) is below header_bytes (16 KiB), so a long target that still
  // fits in the header is caught here.
  if (message.target().size() > limits().target_bytes)
    return respond(
        Response::error(414, "the request target is longer than " + in_bytes(limits().target_bytes)), true);
  const std::optional<Method> method = method_of(message.method());
  if (!method)
    return respond(Response::error(501, std::string(message.method_string()) + " requests are not served"),
                   true);
  // Reset so that headers, which are appended, and fields of the previous request on this
  // connection do not carry over.
  request_ = Request{};
  request_.method = *method;
  request_.target = std::string(message.target());
  try {
    split_target(request_.target, request_.path, request_.query);
  } catch (const HttpError& refusal) {
    return respond(Response::error(refusal.status, refusal.message), true);
  }
  // Every field is copied in arrival order, and duplicates are kept.
  for (const auto& field : message) request_.headers.emplace_back(field.name_string(), field.value());
  request_.websocket_upgrade = boost::beast::websocket::is_upgrade(message);

  // The access policy judges the request before any body check. Its refusal closes only when a
  // body is still unread.
  if (std::optional<Response> refusal = core_.policy->admit(request_))
    return respond(std::move(*refusal), body_unread_);

  // Any Transfer-Encoding is refused, whatever its value, so a body handled past this point always
  // has a Content-Length.
  if (message.find(http::field::transfer_encoding) != message.end())
    return respond(
        Response::error(411,
                        "a request body must be sent whole, with Content-Length: Transfer-Encoding "
                        "(chunked) bodies are refused"),
        true);
  // Only "identity" passes, in any letter case; "gzip", for example, gets a 415.
  if (const auto coding = message.find(http::field::content_encoding); coding != message.end()) {
    const std::string value = lower_case(view(coding->value()));
    if (value != "identity")
      return respond(Response::error(415, "a request body must not be compressed (Content-Encoding: " +
                                              std::string(coding->value()) + ")"),
                     true);
  }
  // Refused before a byte of the body is read. With the 1 MiB default, Content-Length 2097152
  // reads "the request body is 2097152 bytes (2 MiB); at most 1048576 bytes (1 MiB) are taken".
  if (const std::uint64_t length = parser_->content_length().value_or(0); length > limits().body_bytes)
    return respond(Response::error(413, "the request body is " + in_bytes(length) + "; at most " +
                                            in_bytes(limits().body_bytes) + " are taken"),
                   true);

  bool path_known = false;
  route_ = core_.find_route(request_.method, request_.path, path_known);
  // The path has routes but none for this method, so the answer is 405, with Allow listing the
  // methods the path takes.
  if (route_ == nullptr && path_known) {
    Response refusal =
        Response::error(405, std::string(method_name(request_.method)) + " is not served at " +
                                 request_.path + "; it takes " + core_.allowed_methods(request_.path));
    refusal.headers.emplace_back("Allow", core_.allowed_methods(request_.path));
    return respond(std::move(refusal), body_unread_);
  }
  if (route_ == nullptr)
    return respond(Response::error(404, "nothing is served at " + request_.path), body_unread_);
  // The fallback route is Watch, so a read-only server still serves it.
  if (route_->access == Access::Drive && core_.config.read_only)
    return respond(
        Response::error(403, "this server is read-only: it shows the panel but takes no input (" +
                                 std::string(method_name(request_.method)) + " " + request_.path + ")"),
        body_unread_);

  // Any expectation other than 100-continue, in any case, is refused and closes.
  if (const auto expect = message.find(http::field::expect); expect != message.end()) {
    if (lower_case(view(expect->value())) != "100-continue")
      return respond(Response::error(417, "Expect: " + std::string(expect->value()) + " is not understood"),
                     true);
    // The interim 100 is sent only when a body follows. The shared pointer keeps the response
    // alive until the write completes.
    if (body_unread_) {
      auto proceed =
          std::make_shared<http::response<http::empty_body>>(http::status::continue_, message.version());
      arm(limits().write_timeout);
      http::async_write(stream_, *proceed,
                        [self = shared_from_this(), proceed](boost::system::error_code error, std::size_t) {
                          self->disarm();
                          // A failed interim write, or a close in the meantime, ends the
                          // connection instead of reading the body.
                          if (error || self->closed_) return self->finish();
                          self->read_body();
                        });
      return;
    }
  }
  if (body_unread_) return read_body();
  dispatch();
}

void HttpConnection::read_body() {
  // The body cap is handed to the parser only now, so an over-long body fails with body_limit
  // during the read.
  parser_->body_limit(limits().body_bytes);
  // One deadline covers the whole body, however slowly it trickles in.
  arm(limits().body_timeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](boost::system::error_code error, std::size_t) { self->on_body(error); });
}

void HttpConnection::on_body(boost::system::error_code error) {
  disarm();
  if (closed_) return;
  if (error && timed_out_)
    return respond(
        Response::error(408, "the request body did not arrive within " + in_seconds(limits().body_timeout)),
        true);
  if (error == http::error::body_limit)
    return respond(Response::error(413, "the request body is larger than " + in_bytes(limits().body_bytes)),
                   true);
  if (is_http_parse_error(error))
    return respond(Response::error(400, "the request body is malformed: " + error.message()), true);
  if (error) return finish();
  // The body has been consumed, so respond may keep the connection alive again.
  body_unread_ = false;
  request_.body = std::move(parser_->get().body());
  dispatch();
}

void HttpConnection::dispatch() {
  // Set before the handler runs, so that the one answer that arrives, now or from another thread,
  // is accepted by deliver.
  waiting_ = true;
  // A PendingAnswer per request. If the handler drops every copy of the responder without
  // answering, its destructor sends a 500.
  const Responder responder(std::make_shared<PendingAnswer>(core_.gate, weak_from_this()));
  // A throwing handler is answered with the HttpError's status, or 500. If it had already
  // answered, send returns false and this second answer is dropped.
  try {
    route_->handler(std::move(request_), responder);
  } catch (const HttpError& refusal) {
    responder.send(Response::error(refusal.status, refusal.message));
  } catch (const std::exception& fault) {
    responder.send(Response::error(500, fault.what()));
  } catch (...) {
    responder.send(Response::error(500, "the request's handler failed"));
  }
}

void HttpConnection::deliver(Response response) {
  // Answers after a close, and answers where none is awaited, are ignored.
  if (closed_ || !waiting_) return;
  waiting_ = false;
  respond(std::move(response), false);
}

void HttpConnection::deliver(Subscription subscription) {
  if (closed_ || !waiting_) return;
  waiting_ = false;
  // A null subscription means too many streams are open: a 503 that leaves the connection open for
  // further requests.
  if (!subscription)
    return respond(Response::error(503, "too many event streams are open; try again later"), false);
  // The stream is handed to a WebSocket or an event stream. This object stops owning it: closed_
  // silences its pending handlers, and the registry lets go of it. parser_->release() passes on
  // the upgrade request.
  closed_ = true;
  core_.registry.remove(this);
  if (request_.websocket_upgrade)
    start_websocket(core_, std::move(stream_), parser_->release(), std::move(subscription));
  else
    start_event_stream(core_, std::move(stream_), std::move(subscription));
}

void HttpConnection::respond(Response response, bool close) {
  bool valid = true;
  for (const auto& [name, value] : response.headers)
    valid = valid && !name.empty() && !holds_line_break(name) && !holds_line_break(value);
  // A bad header name or value, a content type with a line break, or a status outside 200–599 (a
  // 1xx included) replaces the handler's answer with a 500.
  if (!valid || holds_line_break(response.content_type) || response.status < 200 || response.status > 599)
    response = Response::error(500, "the request's handler gave a malformed answer");
  // Keep-alive needs all three: the client asked for it, the caller did not force a close, and no
  // body remains in the stream.
  const bool keep_alive = keep_alive_ && !close && !body_unread_;

  auto answer = std::make_shared<http::response<http::string_body>>(
      static_cast<http::status>(response.status), parser_ ? parser_->get().version() : 11);
  // Header names are matched case-blind. When the handler set no Cache-Control, the answer gets
  // no-store.
  bool cache_control = false;
  for (auto& [name, value] : response.headers) {
    cache_control = cache_control || lower_case(name) == "cache-control";
    answer->insert(name, value);
  }
  if (!cache_control) answer->set(http::field::cache_control, "no-store");
  answer->set("X-Content-Type-Options", "nosniff");
  if (!response.content_type.empty()) answer->set(http::field::content_type, response.content_type);
  answer->keep_alive(keep_alive);
  // Answers with status 204 or 304 carry no body.
  const bool bodiless = response.status == 204 || response.status == 304;
  // The length is taken before the body is moved, so a HEAD answer can still report it.
  const std::size_t length = response.body.size();
  if (!bodiless && !head_) answer->body() = std::move(response.body);
  answer->prepare_payload();
  // prepare_payload counted the empty body. For HEAD the real length replaces it: a GET answer of
  // 512 bytes makes HEAD send Content-Length: 512 and no body bytes.
  if (head_ && !bodiless) answer->content_length(length);

  arm(limits().write_timeout);
  http::async_write(
      stream_, *answer,
      [self = shared_from_this(), answer, keep_alive](boost::system::error_code error, std::size_t) {
        self->disarm();
        self->on_written(error, keep_alive);
      });
}

void HttpConnection::on_written(boost::system::error_code error, bool keep_alive) {
  if (closed_) return;
  if (error) return finish();
  // Keep-alive goes straight back to waiting for the next request, under a fresh header deadline.
  if (keep_alive) return read_request();
  linger();
}

// Sending is shut down so the client sees the answer end. Its incoming bytes are then read and
// dropped until it closes or kLingerTime passes.
void HttpConnection::linger() {
  boost::system::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  arm(kLingerTime);
  drained_ = std::make_unique<char[]>(kDrainBytes);
  drain();
}

// Repeats until a read fails. That is either the client's EOF or the cancellation that the linger
// deadline triggers; both finish.
void HttpConnection::drain() {
  stream_.async_read_some(asio::buffer(drained_.get(), kDrainBytes),
                          [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                            if (self->closed_) return;
                            if (error) return self->finish();
                            self->drain();
                          });
}

void HttpConnection::arm(std::chrono::milliseconds time) {
  timed_out_ = false;
  // Each deadline carries its own number. After arm makes it 5, a disarm bumps it to 6, and the
  // wake for 5 then returns without acting.
  const std::uint64_t number = ++deadline_number_;
  deadline_.expires_after(time);
  deadline_.async_wait([self = shared_from_this(), number](boost::system::error_code error) {
    if (error || self->closed_ || number != self->deadline_number_) return;
    self->timed_out_ = true;
    boost::system::error_code ignored;
    // The socket's pending operation is cancelled, not closed, so the 408 can still be written on
    // it.
    self->stream_.socket().cancel(ignored);
  });
}

void HttpConnection::disarm() {
  ++deadline_number_;
  deadline_.cancel();
}

// Safe to call twice, since the second call returns at once. waiting_ is cleared so a late answer
// is ignored. Removing the connection drops the registry's reference; pending handlers keep the
// object alive until they run.
void HttpConnection::finish() {
  if (closed_) return;
  closed_ = true;
  waiting_ = false;
  deadline_.cancel();
  boost::system::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
  core_.registry.remove(this);
}

// ---- answers from any thread

PendingAnswer::~PendingAnswer() {
  // A request whose last responder copy goes away unanswered still gets an answer, a 500.
  if (!answered_) give(Response::error(500, "the request was dropped without an answer"));
}

bool PendingAnswer::give(Response response) {
  // The atomic exchange lets exactly one give succeed across threads; every later call returns
  // false.
  if (answered_.exchange(true)) return false;
  // The connection is held weakly, so posting the answer does not keep a closed connection alive.
  post_to(*gate_, connection_, [response = std::move(response)](HttpConnection& connection) mutable {
    connection.deliver(std::move(response));
  });
  return true;
}

bool PendingAnswer::give(Subscription subscription) {
  if (answered_.exchange(true)) return false;
  // Held in a shared pointer: the posted work is copied, the subscription
  // cannot be.
  auto held = std::make_shared<Subscription>(std::move(subscription));
  post_to(*gate_, connection_, [held](HttpConnection& connection) { connection.deliver(std::move(*held)); });
  return true;
}

void start_http_connection(ServerCore& core, tcp::socket socket) {
  auto connection = std::make_shared<HttpConnection>(core, std::move(socket));
  // A registry that is closing refuses the connection; it is then dropped, which closes its
  // socket. start is posted onto the connection's own strand.
  if (core.registry.add(connection))
    asio::post(connection->executor(), [connection] { connection->start(); });
}

}  // namespace detail

// Returns false when this request was already answered; the response is then dropped.
bool Responder::send(Response response) const {
  return pending_->give(std::move(response));
}
bool Responder::stream(Subscription subscription) const {
  return pending_->give(std::move(subscription));
}
bool Responder::answered() const {
  return pending_->answered();
}

}  // namespace panel_host::net
