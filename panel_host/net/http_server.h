// An HTTP/1.1 server on a few I/O threads: connections cost no thread each,
// every request is held to header and body deadlines and a body cap, and
// every refusal is a JSON error. Handlers run on an I/O thread and must not
// block it: work for another thread takes the Responder along and answers
// from there.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/http_message.h"
#include "net/responder.h"

namespace panel_host::net {

namespace detail {
class ServerCore;
}

// What a route does: read-only servers refuse routes that drive.
enum class Access { Watch, Drive };

struct ServerLimits {
  std::size_t body_bytes = 1u << 20;
  std::size_t header_bytes = 16u << 10;  // request line and header fields
  std::size_t target_bytes = 8u << 10;   // the URI
  // From the moment the server waits for a request (a new connection, or
  // the previous answer sent) to its last header byte.
  std::chrono::milliseconds header_timeout{10'000};
  std::chrono::milliseconds body_timeout{30'000};
  std::chrono::milliseconds write_timeout{30'000};
  std::size_t most_connections = 256;
};

struct ServerConfig {
  std::string bind_address = "127.0.0.1";  // an address or a name that resolves to one
  std::uint16_t port = 0;                  // 0: any free port
  std::vector<std::string> allowed_hosts;  // more names for Host and Origin (see AccessPolicy)
  std::string token;                       // empty: none needed
  bool read_only = false;
  // The handlers never block (serve hands work to its panel thread), so one
  // thread carries every connection, with no wake-ups between threads.
  unsigned io_threads = 1;
  ServerLimits limits;
};

// The server cannot start (address in use, bad configuration).
struct ServerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Handler = std::function<void(Request request, Responder responder)>;

class Server {
 public:
  explicit Server(ServerConfig config);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Routes are set before start(). `path` is matched exactly; a GET route
  // also answers HEAD.
  void route(Method method, std::string path, Access access, Handler handler);
  // Answers GET and HEAD for paths no route names (the page's files).
  void fallback(Handler handler);

  // Listens and starts the I/O threads; throws ServerError.
  void start();
  std::uint16_t port() const;
  // "http://ADDRESS:PORT/", with "?token=TOKEN" when there is one.
  std::string url() const;
  // Closes the listener and every connection, streams included, and joins
  // the I/O threads (within a second or two, however stuck the clients).
  // Answers given later go nowhere. Not from a handler.
  void stop();

 private:
  std::unique_ptr<detail::ServerCore> core_;
};

}  // namespace panel_host::net
