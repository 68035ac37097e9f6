// A Server-Sent Events stream: the answer's header, then the client's
// queued messages as they come, a heartbeat comment when it is quiet, and an
// end when the client hangs up, stalls or falls behind.
#include <boost/asio/write.hpp>

#include "net/server_core.h"
#include "net/stream_queue.h"

namespace panel_host::net::detail {
namespace {

// At most this much is taken from the queue for one write.
constexpr std::size_t kMostBytesPerWrite = 256u << 10;

const std::string kHeader =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/event-stream\r\n"
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Connection: close\r\n"
    "\r\n";
const std::string kHeartbeat = ": heartbeat\n\n";

}  // namespace

class SseSession : public Session, public std::enable_shared_from_this<SseSession> {
 public:
  SseSession(ServerCore& core, beast::tcp_stream stream, Subscription subscription)
      : core_(core),
        stream_(std::move(stream)),
        subscription_(std::move(subscription)),
        subscriber_(StreamAccess::subscriber(subscription_)),
        heartbeat_interval_(StreamAccess::limits(subscription_).heartbeat),
        heartbeat_(stream_.get_executor()) {}

  auto executor() { return stream_.get_executor(); }
  void close() override {
    post_to(*core_.gate, weak_from_this(), [](SseSession& session) { session.finish(); });
  }

  void start() {
    watch_peer();
    write({asio::buffer(kHeader)});
    attach(*subscriber_, strand_wake(core_.gate, weak_from_this()));
  }

  // Writes what is queued, unless a write is under way.
  void pump() {
    if (closed_ || writing_) return;
    in_flight_.clear();
    std::vector<asio::const_buffer> buffers;
    while (buffers.empty()) {
      const std::size_t before = in_flight_.size();
      if (take(*subscriber_, in_flight_, kMostBytesPerWrite) != Subscriber::State::Open) return finish();
      if (in_flight_.size() == before) break;
      for (std::size_t i = before; i < in_flight_.size(); ++i)
        if (!in_flight_[i].is_binary()) buffers.push_back(asio::buffer(*in_flight_[i].event_stream_text()));
    }
    if (buffers.empty()) return wait_quietly();
    write(std::move(buffers));
  }

 private:
  void write(std::vector<asio::const_buffer> buffers) {
    writing_ = true;
    heartbeat_.cancel();
    buffers_ = std::move(buffers);
    stream_.expires_after(core_.config.limits.write_timeout);
    asio::async_write(stream_, buffers_,
                      [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                        self->writing_ = false;
                        self->in_flight_.clear();
                        if (error || self->closed_) return self->finish();
                        self->stream_.expires_never();
                        self->pump();
                      });
  }

  void wait_quietly() {
    heartbeat_.expires_after(heartbeat_interval_);
    heartbeat_.async_wait([self = shared_from_this()](boost::system::error_code error) {
      if (error || self->closed_ || self->writing_) return;
      self->write({asio::buffer(kHeartbeat)});
    });
  }

  // A client sends nothing after its request: anything readable (its
  // hanging up, most likely) ends the stream.
  void watch_peer() {
    stream_.socket().async_wait(tcp::socket::wait_read,
                                [self = shared_from_this()](boost::system::error_code error) {
                                  if (!error) self->finish();
                                });
  }

  void finish() {
    if (closed_) return;
    closed_ = true;
    heartbeat_.cancel();
    boost::system::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
    subscription_ = Subscription();
    core_.registry.remove(this);
  }

  ServerCore& core_;
  beast::tcp_stream stream_;
  Subscription subscription_;
  std::shared_ptr<Subscriber> subscriber_;
  std::chrono::milliseconds heartbeat_interval_;
  asio::steady_timer heartbeat_;
  std::vector<StreamMessage> in_flight_;  // held until written
  std::vector<asio::const_buffer> buffers_;
  bool writing_ = false;
  bool closed_ = false;
};

void start_event_stream(ServerCore& core, beast::tcp_stream stream, Subscription subscription) {
  auto session = std::make_shared<SseSession>(core, std::move(stream), std::move(subscription));
  if (core.registry.add(session)) session->start();
}

}  // namespace panel_host::net::detail
