// Warnings about input the host read past: each names its file and line, is
// kept once per distinct problem, and is printed by the front end. A strict
// sink turns the first one into a HostError instead.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace panel_host {

struct Warning {
  std::string file;
  int line = 0;
  std::string message;
};

// "FILE:LINE: warning: MESSAGE"
std::string warning_text(const Warning& warning);

class Warnings {
 public:
  explicit Warnings(bool strict = false, std::function<void(const Warning&)> report = {})
      : strict_(strict), report_(std::move(report)) {}

  bool strict() const { return strict_; }
  // Keeps the warning unless the same message was given for the same file
  // before, and hands it to `report`; when strict, throws HostError
  // "FILE:LINE: MESSAGE" instead.
  void add(const std::string& file, int line, const std::string& message);
  const std::vector<Warning>& list() const { return list_; }

 private:
  bool strict_;
  std::function<void(const Warning&)> report_;
  std::vector<Warning> list_;
  std::set<std::pair<std::string, std::string>> seen_;
};

}  // namespace panel_host
