/*
 * Turns host-variable changes into a script, one frame at a time: before_frame drains the ids set
 * since its last call and keeps those whose value differs bitwise from the last one written. It
 * then writes a `wait` for the frames elapsed, followed by their `set` lines. frame_, written_at_
 * and started_ together give the wait's length, and the destructor writes a last wait so the file
 * spans the whole session.
 */
#include "session_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/host_error.h"
#include "script_number.h"

namespace panel_host::feeds {

SessionRecorder::SessionRecorder(const std::string& path, double rate, bool carry_on)
    : path_(path), rate_(rate) {
  // With carry_on the earlier lines stay, and a comment marks where the new worker took over.
  file_ = std::fopen(path.c_str(), carry_on ? "a" : "w");
  if (file_ == nullptr) throw HostError(path + ": cannot be written: " + std::strerror(errno));
  if (carry_on)
    write("# carried on by a new serve worker\n");
  else
    write("# recorded by panel-host serve at " + script_number(rate) + " frames a second\n");
}

SessionRecorder::~SessionRecorder() {
  // The recording lasts until the session ends, not until its last change.
  if (started_ && frame_ > written_at_)
    std::fputs(("wait " + script_number(static_cast<double>(frame_ - written_at_) / rate_) + "\n").c_str(),
               file_);
  std::fclose(file_);
}

void SessionRecorder::write(const std::string& text) {
  // Flushed after every write, so a reader of the file sees each frame's lines as soon as they are
  // written.
  if (std::fputs(text.c_str(), file_) == EOF || std::fflush(file_) != 0)
    throw HostError(path_ + ": cannot be written: " + std::strerror(errno));
}

void SessionRecorder::before_frame(HostVariables& variables) {
  std::vector<std::pair<std::uint32_t, double>> changed;
  variables.take_set(set_);
  for (const std::uint32_t id : set_) {
    const double value = variables.get(id);
    const auto found = written_.find(id);
    // Bitwise, so that a NaN is written once.
    if (found == written_.end() || std::memcmp(&found->second, &value, sizeof value) != 0)
      changed.emplace_back(id, value);
  }
  if (!changed.empty()) {
    // Sorting brings repeated ids together for unique, and puts the lines in id order whatever
    // order the ids were set in.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  changed.end());
    std::string lines;
    // No wait precedes the first lines. For example, at rate 50, lines written 25 frames after the
    // previous ones start with `wait 0.5`.
    if (started_ && frame_ > written_at_)
      lines += "wait " + script_number(static_cast<double>(frame_ - written_at_) / rate_) + "\n";
    for (const auto& [id, value] : changed) {
      lines += "set " + std::to_string(id) + " " + script_number(value) + "\n";
      written_[id] = value;
    }
    write(lines);
    written_at_ = frame_;
    started_ = true;
  }
  ++frame_;
}

}  // namespace panel_host::feeds
