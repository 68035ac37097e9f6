// Where the host loads modules from: each load a copy in a folder of its own,
// so that a module file overwritten in place (a build writing into it) never
// changes the code that runs, and every load is a library the system has not
// seen. Beside the copy, unless hidden, the GaugeSound library that lies
// beside the module: copied once per folder for the host and linked beside
// each copy, so that modules of one folder share one sound library as they
// do where they lie.
#pragma once

#include <map>
#include <string>

#include "platform/host_platform.h"

namespace panel_host {

class PrivateCopies {
 public:
  PrivateCopies() = default;
  // Removes the sound library copies.
  ~PrivateCopies();
  PrivateCopies(const PrivateCopies&) = delete;
  PrivateCopies& operator=(const PrivateCopies&) = delete;

  // From now on, copies get no sound library beside them.
  void hide_sound_library(bool hide) { hide_sound_library_ = hide; }
  bool sound_library_hidden() const { return hide_sound_library_; }

  // A copy of the module file at `path`; throws HostError "PATH: what failed".
  gauge_platform::PrivateCopy copy_module(const std::string& path);
  // Removes a copy's folder (a library still mapped from it stays mapped).
  static void remove(const gauge_platform::PrivateCopy& copy);

 private:
  bool hide_sound_library_ = false;
  std::map<std::string, gauge_platform::PrivateCopy> sound_copies_;  // by the library's own path
};

}  // namespace panel_host
