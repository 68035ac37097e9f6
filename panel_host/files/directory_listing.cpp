/*
 * Lists a folder's entry names without throwing: a folder that cannot be opened gives an empty
 * list, and an error partway through stops with the names read so far.
 */
#include "directory_listing.h"

#include <filesystem>

namespace panel_host {

std::vector<std::string> list_directory(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    names.push_back(entry->path().filename().string());
  return names;
}

}  // namespace panel_host
