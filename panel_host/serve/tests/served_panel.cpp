#include "served_panel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace serve_test {

ServedPanel::ServedPanel(std::vector<std::string> arguments) {
  static int count = 0;
  error_path_ =
      testing::TempDir() + "serve_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
  std::vector<std::string> words = {PANEL_HOST, "serve"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  for (const char* word : {"--bind", "127.0.0.1", "--port", "0"}) words.emplace_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, error_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, PANEL_HOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];
  std::string line;
  char c;
  while (::read(out_fd_, &c, 1) == 1 && c != '\n') line += c;
  const std::string prefix = "serving http://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0 || line.back() != '/') {
    ADD_FAILURE() << "first line: '" << line << "'; stderr: " << errors();
    return;
  }
  port_ = std::stoi(line.substr(prefix.size()));
}

ServedPanel::~ServedPanel() {
  if (pid_ > 0) stop(SIGKILL);
  if (out_fd_ >= 0) ::close(out_fd_);
  std::remove(error_path_.c_str());
}

httplib::Client ServedPanel::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  return client;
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServedPanel::errors() const {
  std::ifstream in(error_path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

panel_host::Json json_of(const httplib::Result& result) {
  return result ? panel_host::Json::parse(result->body, nullptr, false) : panel_host::Json();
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
  Finished finished{-1, "", ""};
  if (posix_spawn(&pid, PANEL_HOST, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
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

EventReader::EventReader(int port) : client_("127.0.0.1", port) {
  // Longer than the heartbeat interval, or the client gives up between heartbeats.
  client_.set_read_timeout(60, 0);
  thread_ = std::thread([this] {
    client_.Get("/api/events", [this](const char* data, std::size_t length) {
      std::lock_guard lock(mutex_);
      pending_.append(data, length);
      for (std::size_t end; (end = pending_.find("\n\n")) != std::string::npos;) {
        const std::string message = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        StreamEvent event;
        if (message.rfind(": heartbeat", 0) == 0) {
          event.name = "heartbeat";
        } else {
          const std::size_t data_at = message.find("\ndata: ");
          event.name = message.substr(7, data_at - 7);
          event.data = panel_host::Json::parse(message.substr(data_at + 7));
        }
        events_.push_back(std::move(event));
      }
      arrived_.notify_all();
      return !stopping_;
    });
  });
}

EventReader::~EventReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  client_.stop();
  thread_.join();
}

int EventReader::wait_for(const std::string& name, std::size_t from, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  int found = -1;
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
  return events_;
}

}  // namespace serve_test
