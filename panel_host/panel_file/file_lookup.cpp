/*
 * Resolves file names the way a case-insensitive file system would, asking the caller's listing
 * callback for each folder's entries. find_entry prefers an exact name and falls back to the first
 * case-folded match. find_file walks a relative path one part at a time through find_entry,
 * extending the path as it goes. find_module_file adds the .gau default and tries each folder in
 * turn through find_file.
 */
#include "file_lookup.h"

#include <algorithm>
#include <cctype>

#include "common/names.h"

namespace panel_host {
namespace {

// A slash is added only when the folder lacks one, so "a" and "a/" both give "a/b"; an empty
// folder yields the bare name.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> find_entry(const std::vector<std::string>& entries, std::string_view name) {
  if (const auto exact = std::find(entries.begin(), entries.end(), name); exact != entries.end())
    return *exact;
  const auto folded = std::find_if(entries.begin(), entries.end(),
                                   [&](const std::string& entry) { return same_without_case(entry, name); });
  if (folded != entries.end()) return *folded;
  return std::nullopt;
}

std::optional<std::string> find_file(const std::string& folder, std::string_view relative,
                                     const DirectoryListing& listing) {
  // An absolute name is looked up from the root, not the folder.
  std::string path = !relative.empty() && relative.front() == '/' ? "/" : folder;
  while (!relative.empty()) {
    const std::size_t separator = relative.find_first_of("/\\");
    const std::string_view part = relative.substr(0, separator);
    relative = separator == std::string_view::npos ? std::string_view() : relative.substr(separator + 1);
    // Empty parts (from "a//b" or a trailing slash) and "." leave the path as it is.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." is appended as written rather than resolved, so folder "x" then ".." gives "x/..".
      path = joined(path.empty() ? "." : path, "..");
      continue;
    }
    // An empty path is listed as ".", the current folder.
    const std::optional<std::string> entry = find_entry(listing(path.empty() ? "." : path), part);
    if (!entry) return std::nullopt;
    path = joined(path, *entry);
  }
  // A relative made only of separators or "." parts ends on the folder itself (or the root), which
  // counts as not found.
  if (path == folder || path == "/") return std::nullopt;
  return path;
}

std::optional<std::string> find_module_file(std::string_view module, const std::vector<std::string>& folders,
                                            const DirectoryListing& listing) {
  // A name that already ends in .gau or .dll, in any case, is kept; "Cessna" becomes "Cessna.gau".
  const std::string file = ends_without_case(module, ".gau") || ends_without_case(module, ".dll")
                               ? std::string(module)
                               : std::string(module) + ".gau";
  for (const std::string& folder : folders)
    if (std::optional<std::string> found = find_file(folder, file, listing)) return found;
  return std::nullopt;
}

}  // namespace panel_host
