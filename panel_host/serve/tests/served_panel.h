// A `panel-host serve` child process on 127.0.0.1, HTTP requests to it and
// an event stream reader, for the API tests. The requests go over the
// network layer's test client (Beast parses the answers).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/json_text.h"
#include "test_client.h"

namespace serve_test {

using net_test::Reply;

// Requests to 127.0.0.1:PORT, a connection each; `headers` ("Name: value")
// go with every request.
class Client {
 public:
  explicit Client(int port, std::vector<std::string> headers = {});

  Reply get(std::string_view target, const std::vector<std::string>& headers = {}) const;
  Reply post(std::string_view target, std::string_view body,
             std::string_view content_type = "application/json",
             const std::vector<std::string>& headers = {}) const;
  // Any request, as bytes of its own: "METHOD TARGET" with the Host header
  // unless `headers` gives one.
  Reply send(std::string_view method, std::string_view target, const std::vector<std::string>& headers,
             std::string_view body = {}) const;

 private:
  int port_;
  std::vector<std::string> headers_;
};

class ServedPanel {
 public:
  // Starts `panel-host serve ARGUMENTS --bind 127.0.0.1 --port 0` and reads
  // its first line; the test fails when it does not print one.
  explicit ServedPanel(std::vector<std::string> arguments);
  ~ServedPanel();

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // The token of the first line's URL, or "".
  const std::string& token() const { return token_; }
  Client client() const { return Client(port_); }
  // Sends `signal` and waits for the exit; returns the exit status, or 128 +
  // signal when a signal ended it. Standard output after the first line is
  // in output().
  int stop(int signal);
  const std::string& output() const { return output_; }
  std::string errors() const;
  // The server's resident memory in kB (VmRSS), 0 when it is gone.
  long resident_kb() const;

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int port_ = 0;
  std::string token_;
  std::string output_;
  std::string error_path_;
};

// An answer's body as JSON; a discarded value when it is not JSON, null
// without an answer.
panel_host::Json json_of(const Reply& reply);

struct Finished {
  int status;
  std::string output;
  std::string errors;
};

// Runs `panel-host ARGUMENTS` to its end (for commands that refuse to start).
Finished run_panel_host(std::vector<std::string> arguments);

struct StreamEvent {
  std::string name;  // "heartbeat" for the comment line
  panel_host::Json data;
};

// Reads an event stream (/api/events, or `target`) on its own thread.
class EventReader {
 public:
  explicit EventReader(int port, std::string target = "/api/events", std::vector<std::string> headers = {});
  ~EventReader();
  // Waits up to `timeout` for an event called `name` after the `from`th;
  // returns its index, or -1.
  int wait_for(const std::string& name, std::size_t from, std::chrono::milliseconds timeout);
  std::vector<StreamEvent> events();
  // The status line's code (0 until it came).
  int status();

 private:
  void read(int port, const std::string& target, const std::vector<std::string>& headers);

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<StreamEvent> events_;
  int status_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace serve_test
