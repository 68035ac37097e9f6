#include "panel_lookup.h"

#include <filesystem>

#include "bitmap_surfaces.h"
#include "common/host_error.h"
#include "panel_file/file_lookup.h"
#include "platform/input_files.h"

namespace panel_host {

std::string panel_folder(const PanelConfig& config) {
  return std::filesystem::path(config.path).parent_path().string();
}

std::optional<std::string> find_background(const PanelConfig& config, const PanelWindow& window) {
  if (window.file.empty()) return std::nullopt;
  return find_file(panel_folder(config), window.file, list_directory);
}

PanelLookup panel_lookup(const PanelConfig& config, std::vector<std::string> module_folders, Host& host) {
  PanelLookup lookup;
  lookup.background =
      [folder = panel_folder(config)](const std::string& file) -> std::optional<PanelLookup::Bitmap> {
    const std::optional<std::string> path = find_file(folder, file, list_directory);
    if (!path) return std::nullopt;
    try {
      const BmpCheck check = check_bmp(read_regular_file(*path, kLargestBmpFileBytes));
      if (!check.size) return std::nullopt;
      return PanelLookup::Bitmap{check.size->width, check.size->height};
    } catch (const HostError&) {
      return std::nullopt;
    }
  };
  lookup.module = [folders = std::move(module_folders)](const std::string& module) {
    return find_module_file(module, folders, list_directory);
  };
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
