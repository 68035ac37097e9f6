/*
 * Runs panel-host as a child process for the API tests and talks to it over HTTP on 127.0.0.1.
 * ServedPanel spawns `serve` with standard output on a pipe and standard error in a temporary
 * file, takes the port and optional token from the first output line, and keeps the pipe open so
 * that stop() can gather the rest after a signal. Client writes each request as text through the
 * net_test helpers, one connection per request. run_panel_host runs a command to its end with both
 * outputs in files. EventReader reads one event stream on its own thread, parsing each message
 * into a StreamEvent under a mutex and waking waiters through a condition variable.
 */
#include "served_panel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

// The child inherits the test's environment through this.
extern char** environ;

namespace serve_test {

using namespace std::chrono_literals;

// Long enough for a script's waits; the server answers a refusal at once.
constexpr auto kAnswerTimeout = 60s;

Client::Client(int port, std::vector<std::string> headers) : port_(port), headers_(std::move(headers)) {}

Reply Client::send(std::string_view method, std::string_view target, const std::vector<std::string>& headers,
                   std::string_view body) const {
  // The client's own headers go first and the call's headers after them.
  std::vector<std::string> all = headers_;
  all.insert(all.end(), headers.begin(), headers.end());
  return net_test::exchange(
      static_cast<std::uint16_t>(port_),
      net_test::request_text(method, target, static_cast<std::uint16_t>(port_), all, body), kAnswerTimeout);
}

Reply Client::get(std::string_view target, const std::vector<std::string>& headers) const {
  return send("GET", target, headers);
}

Reply Client::post(std::string_view target, std::string_view body, std::string_view content_type,
                   const std::vector<std::string>& headers) const {
  // The Content-Type header comes before any headers the caller adds.
  std::vector<std::string> all = {"Content-Type: " + std::string(content_type)};
  all.insert(all.end(), headers.begin(), headers.end());
  return send("POST", target, all, body);
}

ServedPanel::ServedPanel(std::vector<std::string> arguments) {
  // The counter keeps the stderr path unique when one process starts several servers; the pid
  // keeps it unique across test processes.
  static int count = 0;
  error_path_ =
      testing::TempDir() + "serve_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
  std::vector<std::string> words = {PANEL_HOST, "serve"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // Port 0 lets the system pick a free port; the server prints the port it got on its first line.
  for (const char* word : {"--bind", "127.0.0.1", "--port", "0"}) words.emplace_back(word);
  std::vector<char*> argv;
  // argv points into the strings of `words`, which must outlive the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, the unused read end is closed, and
  // standard error goes to the file.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, error_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // When the spawn fails, pid_ stays -1, so stop() and the destructor send no signal.
  if (posix_spawn(&pid_, PANEL_HOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];
  std::string line;
  char c;
  while (::read(out_fd_, &c, 1) == 1 && c != '\n') line += c;
  // The token group is optional; match[3] is empty when the URL has none.
  static const std::regex first_line(R"(serving http://127\.0\.0\.1:(\d+)/(\?token=(\S+))?)");
  std::smatch match;
  if (!std::regex_match(line, match, first_line)) {
    ADD_FAILURE() << "first line: '" << line << "'; stderr: " << errors();
    return;
  }
  // stoi cannot throw here, because the regex has already required digits.
  port_ = std::stoi(match[1].str());
  token_ = match[3].str();
}

ServedPanel::~ServedPanel() {
  if (pid_ > 0) stop(SIGKILL);
  if (out_fd_ >= 0) ::close(out_fd_);
  std::remove(error_path_.c_str());
}

int ServedPanel::stop(int signal) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  char buffer[4096];
  for (ssize_t got; (got = ::read(out_fd_, buffer, sizeof buffer)) > 0;)
    output_.append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServedPanel::errors() const {
  std::ifstream in(error_path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long ServedPanel::resident_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // A line reads like "VmRSS:   12345 kB"; stol skips the spaces and stops at " kB". When the file
  // cannot be opened, for a process that is gone or a pid of -1, no line is read and 0 is
  // returned.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

panel_host::Json json_of(const Reply& reply) {
  // Parsing with exceptions turned off gives a discarded value for a body that is not JSON; a
  // status of 0 means there was no answer, which gives null.
  return reply.status != 0 ? panel_host::Json::parse(reply.body, nullptr, false) : panel_host::Json();
}

Finished run_panel_host(std::vector<std::string> arguments) {
  static int count = 0;
  const std::string base =
      testing::TempDir() + "panel_host_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
  const std::string out_path = base + ".out", error_path = base + ".err";
  std::vector<std::string> words = {PANEL_HOST};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // A status of -1 remains when the spawn fails.
  Finished finished{-1, "", ""};
  if (posix_spawn(&pid, PANEL_HOST, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Both files are read into the result and then removed.
  for (auto [path, text] :
       {std::pair{&out_path, &finished.output}, std::pair{&error_path, &finished.errors}}) {
    std::ifstream in(*path);
    std::stringstream content;
    content << in.rdbuf();
    *text = content.str();
    std::remove(path->c_str());
  }
  return finished;
}

EventReader::EventReader(int port, std::string target, std::vector<std::string> headers) {
  // The target and headers are moved into the lambda so the thread owns them; the thread also uses
  // `this`, which is why the destructor joins it.
  thread_ = std::thread([this, port, target = std::move(target), headers = std::move(headers)] {
    read(port, target, headers);
  });
}

void EventReader::read(int port, const std::string& target, const std::vector<std::string>& headers) {
  net_test::Connection connection(static_cast<std::uint16_t>(port));
  connection.send(net_test::request_text("GET", target, static_cast<std::uint16_t>(port), headers));
  std::string head;
  while (head.empty() && !stopping_) head = connection.read_until("\r\n\r\n", 100ms);
  {
    std::lock_guard lock(mutex_);
    // "HTTP/1.1 200 OK": the code is the second word.
    status_ = head.size() > 12 ? std::atoi(head.c_str() + 9) : -1;
  }
  arrived_.notify_all();
  while (!stopping_) {
    // Each event-stream message ends with a blank line; an empty result is a timeout, and the loop
    // goes around to check stopping_ again.
    const std::string message = connection.read_until("\n\n", 100ms);
    if (message.empty()) continue;
    StreamEvent event;
    // A line starting with ':' is an event-stream comment, which the server uses as a heartbeat.
    if (message.rfind(": heartbeat", 0) == 0) {
      event.name = "heartbeat";
    } else {
      // A message reads "event: NAME\ndata: JSON"; "event: " and "\ndata: " are each 7 characters.
      // Parsing does not throw, so a bad body is kept as a discarded value.
      const std::size_t data_at = message.find("\ndata: ");
      event.name = message.substr(7, data_at - 7);
      event.data = panel_host::Json::parse(message.substr(data_at + 7), nullptr, false);
    }
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    arrived_.notify_all();
  }
}

EventReader::~EventReader() {
  // The reader thread sees the flag within one 100 ms read slice, so the join waits at most about
  // that long once the head has arrived.
  stopping_ = true;
  thread_.join();
}

int EventReader::status() {
  std::unique_lock lock(mutex_);
  // Waits up to 10 s for the head; on a timeout it returns 0.
  arrived_.wait_for(lock, 10s, [&] { return status_ != 0; });
  return status_;
}

int EventReader::wait_for(const std::string& name, std::size_t from, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  int found = -1;
  // Each wakeup scans again from `from`, so the first matching event at index `from` or later is
  // found, even if it arrived before the call.
  arrived_.wait_for(lock, timeout, [&] {
    for (std::size_t i = from; i < events_.size(); ++i)
      if (events_[i].name == name) {
        found = static_cast<int>(i);
        return true;
      }
    return false;
  });
  return found;
}

std::vector<StreamEvent> EventReader::events() {
  std::lock_guard lock(mutex_);
  // A copy taken under the lock, so the caller can go through it while the thread keeps adding
  // events.
  return events_;
}

}  // namespace serve_test
