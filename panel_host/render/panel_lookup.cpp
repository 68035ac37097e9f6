/*
 * Resolves the files a panel refers to: backgrounds in the panel's own folder, modules in a list
 * of module folders, and gauges inside loaded modules. panel_lookup packs these into a PanelLookup
 * of callbacks, each turning a name into a path or a problem text.
 */
#include "panel_lookup.h"

#include <filesystem>

#include "common/host_error.h"
#include "launch/panel_backgrounds.h"
#include "panel_file/file_lookup.h"
#include "platform/input_files.h"

namespace panel_host {

std::string panel_folder(const PanelConfig& config) {
  return std::filesystem::path(config.path).parent_path().string();
}

std::optional<std::string> find_background(const PanelConfig& config, const std::string& file) {
  // An empty name finds nothing without searching the folder.
  if (file.empty()) return std::nullopt;
  return find_file(panel_folder(config), file, list_directory);
}

PanelLookup panel_lookup(const PanelConfig& config, std::vector<std::string> module_folders, Host& host) {
  PanelLookup lookup;
  lookup.background = background_sizes(config);
  // The folders are moved into the closure, so the lookup owns its copy of them.
  lookup.module = [folders = std::move(module_folders)](const std::string& module) {
    return find_module_file(module, folders, list_directory);
  };
  // host is held by reference and must outlive the returned lookup; a load error is returned as
  // the problem text instead of propagating.
  lookup.gauge_problem = [&host](const std::string& path,
                                 const std::string& gauge) -> std::optional<std::string> {
    try {
      if (host.load(path).find_gauge(gauge) != nullptr) return std::nullopt;
      return path + ": no gauge named \"" + gauge + "\"";
    } catch (const HostError& error) {
      return error.what();
    }
  };
  return lookup;
}

}  // namespace panel_host
