// A `panel-host serve` child process on 127.0.0.1 and an event stream reader,
// for the API tests.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/json_text.h"

namespace serve_test {

class ServedPanel {
 public:
  // Starts `panel-host serve ARGUMENTS --bind 127.0.0.1 --port 0` and reads
  // its first line; the test fails when it does not print one.
  explicit ServedPanel(std::vector<std::string> arguments);
  ~ServedPanel();

  int port() const { return port_; }
  httplib::Client client() const;
  // Sends `signal` and waits for the exit; returns the exit status, or 128 +
  // signal when a signal ended it. Standard output after the first line is
  // in output().
  int stop(int signal);
  const std::string& output() const { return output_; }
  std::string errors() const;

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int port_ = 0;
  std::string output_;
  std::string error_path_;
};

// An answer's body as JSON; a discarded value when it is not JSON, null
// without an answer.
panel_host::Json json_of(const httplib::Result& result);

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

// Reads /api/events on its own thread.
class EventReader {
 public:
  explicit EventReader(int port);
  ~EventReader();
  // Waits up to `timeout` for an event called `name` after the `from`th;
  // returns its index, or -1.
  int wait_for(const std::string& name, std::size_t from, std::chrono::milliseconds timeout);
  std::vector<StreamEvent> events();

 private:
  httplib::Client client_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<StreamEvent> events_;
  std::string pending_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace serve_test
