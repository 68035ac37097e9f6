/*
 * Builds a lookup from a background file name to its pixel size, finding the file case-blind in
 * the panel.cfg's folder and checking only the BMP data.
 */
#include "panel_backgrounds.h"

#include <filesystem>

#include "common/host_error.h"
#include "panel_file/file_lookup.h"
#include "platform/input_files.h"
#include "runtime/bitmap_info.h"

namespace panel_host {

BackgroundSizes background_sizes(const PanelConfig& config) {
  // The folder is captured by value, so the lookup does not need `config` to outlive it.
  return [folder = std::filesystem::path(config.path).parent_path().string()](
             const std::string& file) -> std::optional<PanelBitmap> {
    const std::optional<std::string> path = find_file(folder, file, list_directory);
    if (!path) return std::nullopt;
    try {
      // The headers are enough for the size; the pixels are read when drawn.
      const BmpCheck check = check_bmp(read_regular_file(*path, kLargestBmpFileBytes));
      if (!check.size) return std::nullopt;
      return PanelBitmap{check.size->width, check.size->height};
    } catch (const HostError&) {
      return std::nullopt;
    }
  };
}

}  // namespace panel_host
