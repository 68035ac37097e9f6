// A recording of a live session: every change of its host variables (from
// the page, the API or a feed) as `set` lines of the script language, with
// `wait` lines for the frames between them, flushed as it goes. Replaying
// the file gives the same gauges.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/host.h"

namespace panel_host::feeds {

class SessionRecorder {
 public:
  // Creates (or empties) `path`; throws HostError naming it and why it
  // cannot be written.
  // `carry_on`: append to what an earlier worker of the same serve wrote.
  SessionRecorder(const std::string& path, double rate, bool carry_on = false);
  // Ends the recording with a `wait` for the frames since its last change.
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Before each frame: writes the variables that changed since the last
  // frame (every one, the first time). Looks only at the ids set since then,
  // so that many variables cost nothing while they stay. Throws HostError
  // when the file cannot be written.
  void before_frame(HostVariables& variables);

 private:
  void write(const std::string& text);

  std::string path_;
  double rate_;
  std::FILE* file_ = nullptr;
  std::unordered_map<std::uint32_t, double> written_;
  std::vector<std::uint32_t> set_;  // reused each frame
  std::uint64_t frame_ = 0;         // frames seen
  std::uint64_t written_at_ = 0;    // the frame of the last lines written
  bool started_ = false;
};

}  // namespace panel_host::feeds
