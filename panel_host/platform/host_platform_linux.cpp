// Linux side of the host's platform layer.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host_platform.h"

namespace gauge_platform {

PrivateCopy copy_into_private_folder(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary folder (" + error.message() + ")");
  std::string pattern = (temporary / "panel-host-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error(pattern + ": cannot be created (" + std::strerror(errno) + ")");
  PrivateCopy copy{name.data(), (fs::path(name.data()) / fs::path(file).filename()).string()};
  if (!fs::copy_file(file, copy.file, error)) {
    remove_private_folder(copy);
    throw std::runtime_error("cannot be copied to " + copy.folder + " (" + error.message() + ")");
  }
  return copy;
}

void link_into_folder(const std::string& file, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path link = fs::path(folder) / fs::path(file).filename();
  std::error_code error;
  fs::create_hard_link(file, link, error);
  if (!error) return;
  if (!fs::copy_file(file, link, error))
    throw std::runtime_error(file + ": cannot be copied to " + folder + " (" + error.message() + ")");
}

std::optional<std::string> library_beside(const std::string& file, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path library = fs::path(file).parent_path() / (name + ".so");
  std::error_code error;
  if (!fs::is_regular_file(library, error)) return std::nullopt;
  return library.string();
}

void remove_private_folder(const PrivateCopy& copy) {
  std::error_code ignored;
  std::filesystem::remove_all(copy.folder, ignored);
}

void leave_current_folder_out_of_library_search() {}

std::string own_executable_path() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.string();
}

}  // namespace gauge_platform
