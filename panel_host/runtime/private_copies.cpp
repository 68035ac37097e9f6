/*
 * Gives each module load its own private copy and, unless hidden, links beside it one
 * sound-library copy made per library path and reused; the destructor removes only those shared
 * copies.
 */
#include "private_copies.h"

#include <optional>
#include <stdexcept>

#include "common/host_error.h"
#include "gauge_sound/ledger.h"

namespace panel_host {

PrivateCopies::~PrivateCopies() {
  for (const auto& [library, copy] : sound_copies_) gauge_platform::remove_private_folder(copy);
}

gauge_platform::PrivateCopy PrivateCopies::copy_module(const std::string& path) {
  gauge_platform::PrivateCopy copy;
  try {
    copy = gauge_platform::copy_into_private_folder(path);
  } catch (const std::runtime_error& error) {
    throw HostError(path + ": " + error.what());
  }
  if (hide_sound_library_) return copy;
  const std::optional<std::string> library = gauge_platform::library_beside(path, gauge_sound::kLibraryName);
  if (!library) return copy;
  try {
    // A library found beside several modules is copied once, then reused by its path.
    auto found = sound_copies_.find(*library);
    if (found == sound_copies_.end())
      found = sound_copies_.emplace(*library, gauge_platform::copy_into_private_folder(*library)).first;
    gauge_platform::link_into_folder(found->second.file, copy.folder);
  } catch (const std::runtime_error& error) {
    // The module copy is removed before rethrowing, so a failed sound step leaves no stray folder.
    remove(copy);
    throw HostError(*library + ": " + error.what());
  }
  return copy;
}

void PrivateCopies::remove(const gauge_platform::PrivateCopy& copy) {
  gauge_platform::remove_private_folder(copy);
}

}  // namespace panel_host
