// Finding files as the simulator does on Windows: names match without regard
// to letter case, an exact match winning over a case-folded one. The folder
// listing comes from the caller, so that the core makes no OS calls itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panel_host {

// The names of a folder's entries; empty when it cannot be read.
using DirectoryListing = std::function<std::vector<std::string>(const std::string& folder)>;

// The entry among `entries` named `name`: the exact one, else the first that
// matches without regard to case.
std::optional<std::string> find_entry(const std::vector<std::string>& entries, std::string_view name);

// `relative` (parts separated by / or \) inside `folder`, each part matched
// without regard to case; the path found, or nothing.
std::optional<std::string> find_file(const std::string& folder, std::string_view relative,
                                     const DirectoryListing& listing);

// The file of module `module` (a name, with or without .gau) in the first of
// `folders` that has it.
std::optional<std::string> find_module_file(std::string_view module, const std::vector<std::string>& folders,
                                            const DirectoryListing& listing);

}  // namespace panel_host
