// The parts of private copies that the standard library does alike on every
// system: linking or copying into a folder, the library beside a file, and
// removing a folder.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/host_platform.h"

namespace gauge_platform {
namespace {

#ifdef _WIN32
constexpr const char* kLibrarySuffix = ".dll";
#else
constexpr const char* kLibrarySuffix = ".so";
#endif

}  // namespace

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
  const fs::path library = fs::path(file).parent_path() / (name + kLibrarySuffix);
  std::error_code error;
  if (!fs::is_regular_file(library, error)) return std::nullopt;
  return library.string();
}

void remove_private_folder(const PrivateCopy& copy) {
  std::error_code ignored;
  std::filesystem::remove_all(copy.folder, ignored);
}

}  // namespace gauge_platform
