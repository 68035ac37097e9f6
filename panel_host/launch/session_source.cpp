#include "session_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include "core/host_error.h"
#include "module_warnings.h"

namespace panel_host {
namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string& name, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  if (name.size() < length) return false;
  std::string tail = name.substr(name.size() - length);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == suffix;
}

std::optional<std::string> find_module_file(const std::string& module, const std::vector<fs::path>& folders) {
  const std::string file = ends_with(module, ".gau") ? module : module + ".gau";
  for (const fs::path& folder : folders) {
    std::error_code error;
    const fs::path candidate = folder / file;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

const PanelWindow& choose_window(const PanelConfig& config, const std::string& name) {
  if (name.empty()) {
    const auto window = std::find_if(config.windows.begin(), config.windows.end(),
                                     [](const PanelWindow& candidate) { return candidate.visible; });
    if (window == config.windows.end()) throw HostError(config.path + ": no visible window");
    return *window;
  }
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const PanelWindow& window : config.windows)
    if (lower(window.name) == lower(name) || window.title == name ||
        (!window.ident.empty() && window.ident == name))
      return window;
  throw HostError(config.path + ": no window is called '" + name + "' (by section, title or ident)");
}

}  // namespace

bool names_panel_config(const std::string& source) {
  return ends_with(source, ".cfg");
}

std::optional<std::string> own_gauges_folder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const fs::path bin = executable.parent_path();
  for (const fs::path& candidate :
       {bin.parent_path() / "gauges", bin.parent_path() / "lib" / "panel-host" / "gauges"})
    if (fs::is_directory(candidate, error)) return candidate.string();
  return std::nullopt;
}

void check_readable_file(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) throw HostError(path + ": no such file");
  if (status.type() == fs::file_type::directory) throw HostError(path + ": is a directory");
  std::ifstream file(path);
  if (!file) throw HostError(path + ": cannot be read: " + std::strerror(errno));
}

void check_writable_path(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code error;
  if (!folder.empty() && !fs::is_directory(folder, error))
    throw HostError(path + ": cannot be written: folder " + folder.string() + " does not exist");
  if (fs::is_directory(path, error)) throw HostError(path + ": is a directory");
}

double checked_rate(double rate, const std::string& as_written) {
  if (!(rate >= 1.0 && rate <= kLargestFrameRate))
    throw HostError("--rate " + as_written + ": expected 1 ... 60 frames per second");
  return rate;
}

std::unique_ptr<OpenedSession> open_session(const SourceOptions& options, std::ostream& warnings) {
  check_readable_file(options.source);
  auto opened = std::make_unique<OpenedSession>();
  if (!names_panel_config(options.source)) {
    if (options.gauge.empty()) throw HostError(options.source + ": name the gauge (MODULE GAUGE)");
    opened->session = std::make_unique<Session>(opened->host, options.source, options.gauge, options.rate);
    report_module_warnings(*opened->host.loaded(options.source), options.strict, warnings);
    return opened;
  }
  opened->config = read_panel_config(options.source);
  const PanelConfig& config = *opened->config;
  const PanelWindow& window = choose_window(config, options.window);
  std::vector<fs::path> folders = {fs::path(config.path).parent_path()};
  if (folders.front().empty()) folders.front() = ".";
  for (const std::string& folder : options.gauge_folders) folders.emplace_back(folder);
  if (const std::optional<std::string> own = own_gauges_folder()) folders.emplace_back(*own);
  opened->session = std::make_unique<Session>(
      opened->host, config, window,
      [&](const std::string& module) { return find_module_file(module, folders); }, options.rate);
  for (const SessionWarning& warning : opened->session->warnings()) {
    const std::string message = config.path + ":" + std::to_string(warning.line) + ": " + warning.message;
    if (options.strict) throw HostError(message);
    warnings << "panel-host: " << config.path << ":" << warning.line << ": warning: " << warning.message
             << '\n';
  }
  std::set<std::string> reported;
  for (const PanelSlot& slot : opened->session->slots())
    if (!slot.module_path.empty() && reported.insert(slot.module_path).second)
      if (const LoadedModule* module = opened->host.loaded(slot.module_path))
        report_module_warnings(*module, options.strict, warnings);
  return opened;
}

}  // namespace panel_host
