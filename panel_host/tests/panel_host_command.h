// Runs the panel-host command as its users do, from the tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace panel_host_tests {

// Exit code, or -1 when the command did not end by exiting; standard output as lines without their
// newlines; standard error whole.
struct Outcome {
  int status;
  std::vector<std::string> out;
  std::string err;
};

// Reads in binary, so carriage returns reach the caller untouched.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs panel-host with `arguments`, feeding `script` on standard input.
inline Outcome panel_host(const std::string& arguments, const std::string& script = "") {
  // The counter and the process id give each call its own three files, so calls never read one
  // another's output.
  static int runs = 0;
  const std::string base =
      ::testing::TempDir() + "panel_host_cli_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
  std::ofstream(base + ".in") << script;
  const std::string command =
      std::string(PANEL_HOST) + " " + arguments + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  // The shell does the redirections; its wait status is decoded below.
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, read_file(base + ".err")};
  std::istringstream lines(read_file(base + ".out"));
  for (std::string line; std::getline(lines, line);) outcome.out.push_back(line);
  return outcome;
}

}  // namespace panel_host_tests
