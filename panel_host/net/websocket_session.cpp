// The server's side of a WebSocket event stream: the upgrade accepted, then
// the client's queued messages one frame each, text or binary. What the
// client sends is read (that is what answers pings and closes) and dropped;
// a client silent past its ping's answer, or one that falls behind, is
// closed.
#include <boost/beast/websocket/stream.hpp>

#include "net/server_core.h"
#include "net/stream_queue.h"

namespace panel_host::net::detail {
namespace {

namespace websocket = boost::beast::websocket;

constexpr std::size_t kLargestIncomingMessage = 64u << 10;
constexpr std::size_t kMostBytesPerTake = 256u << 10;

}  // namespace

class WebSocketSession : public Session, public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(ServerCore& core, beast::tcp_stream stream, http::request<http::string_body> upgrade,
                   Subscription subscription)
      : core_(core),
        socket_(std::move(stream)),
        upgrade_(std::move(upgrade)),
        subscription_(std::move(subscription)),
        subscriber_(StreamAccess::subscriber(subscription_)) {}

  auto executor() { return socket_.get_executor(); }
  void close() override {
    post_to(*core_.gate, weak_from_this(), [](WebSocketSession& session) { session.finish(); });
  }

  void start() {
    beast::get_lowest_layer(socket_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = core_.config.limits.write_timeout;
    timeouts.idle_timeout = 2 * StreamAccess::limits(subscription_).heartbeat;
    timeouts.keep_alive_pings = true;
    socket_.set_option(timeouts);
    socket_.read_message_max(kLargestIncomingMessage);
    // A message goes as one frame in one write: fragmented (the default),
    // a 60 kB picture would be fifteen 4 kB frames, each its own write.
    socket_.auto_fragment(false);
    socket_.async_accept(upgrade_, [self = shared_from_this()](boost::system::error_code error) {
      if (error || self->closed_) return self->finish();
      self->upgrade_ = {};
      self->read();
      attach(*self->subscriber_, strand_wake(self->core_.gate, self->weak_from_this()));
    });
  }

  // Writes the next queued message, unless a write is under way.
  void pump() {
    if (closed_ || writing_) return;
    if (next_ == taken_.size()) {
      taken_.clear();
      next_ = 0;
      if (take(*subscriber_, taken_, kMostBytesPerTake) != Subscriber::State::Open) return finish();
      if (taken_.empty()) return;
    }
    const StreamMessage& message = taken_[next_++];
    writing_ = true;
    socket_.binary(message.is_binary());
    socket_.async_write(asio::buffer(*message.websocket_payload()),
                        [self = shared_from_this(), payload = message.websocket_payload()](
                            boost::system::error_code error, std::size_t) {
                          self->writing_ = false;
                          if (error || self->closed_) return self->finish();
                          self->pump();
                        });
  }

 private:
  void read() {
    socket_.async_read(incoming_,
                       [self = shared_from_this()](boost::system::error_code error, std::size_t size) {
                         if (error || self->closed_) return self->finish();
                         self->incoming_.consume(size);
                         self->read();
                       });
  }

  void finish() {
    if (closed_) return;
    closed_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_).close();
    taken_.clear();
    subscription_ = Subscription();
    core_.registry.remove(this);
  }

  ServerCore& core_;
  websocket::stream<beast::tcp_stream> socket_;
  http::request<http::string_body> upgrade_;
  beast::flat_buffer incoming_;
  Subscription subscription_;
  std::shared_ptr<Subscriber> subscriber_;
  std::vector<StreamMessage> taken_;
  std::size_t next_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

void start_websocket(ServerCore& core, beast::tcp_stream stream, http::request<http::string_body> upgrade,
                     Subscription subscription) {
  auto session = std::make_shared<WebSocketSession>(core, std::move(stream), std::move(upgrade),
                                                    std::move(subscription));
  if (core.registry.add(session)) session->start();
}

}  // namespace panel_host::net::detail
