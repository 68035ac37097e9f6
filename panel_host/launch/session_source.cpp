/*
 * Turns the source options into an OpenedSession: a module with a gauge name, one window of a
 * panel.cfg, or a whole panel with every window running. For a panel it reads the config, picks
 * windows through choose_windows with sizes from background_sizes, and starts a Session whose
 * module lookup searches module_folders. It then prints the warnings of each loaded module once.
 * Host options are set before the Session is built on that host, and the panel config is kept in
 * the OpenedSession because the chosen windows point into it.
 */
#include "session_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include "common/host_error.h"
#include "module_warnings.h"
#include "panel_backgrounds.h"
#include "panel_file/file_lookup.h"
#include "platform/input_files.h"

namespace panel_host {
namespace {

namespace fs = std::filesystem;

// The tail is lower-cased before the compare, so "PANEL.CFG" matches ".cfg"; the suffix itself
// must be written in lower case.
bool ends_with(const std::string& name, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  if (name.size() < length) return false;
  std::string tail = name.substr(name.size() - length);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == suffix;
}

}  // namespace

bool names_panel_config(const std::string& source) {
  return ends_with(source, ".cfg");
}

std::optional<std::string> own_gauges_folder() {
  const std::string executable = gauge_platform::own_executable_path();
  if (executable.empty()) return std::nullopt;
  const fs::path bin = fs::path(executable).parent_path();
  std::error_code error;
  // For an executable at PREFIX/bin/panel-host this tries PREFIX/gauges, then
  // PREFIX/lib/panel-host/gauges; an error from is_directory counts as no folder.
  for (const fs::path& candidate :
       {bin.parent_path() / "gauges", bin.parent_path() / "lib" / "panel-host" / "gauges"})
    if (fs::is_directory(candidate, error)) return candidate.string();
  return std::nullopt;
}

void check_writable_path(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code error;
  // A bare file name has an empty parent, meaning the current folder, which passes without a
  // check.
  if (!folder.empty() && !fs::is_directory(folder, error))
    throw HostError(path + ": cannot be written: folder " + folder.string() + " does not exist");
  if (fs::is_directory(path, error)) throw HostError(path + ": is a directory");
}

double checked_rate(double rate, const std::string& as_written) {
  // The negated range also rejects NaN, because every comparison with NaN is false.
  if (!(rate >= 1.0 && rate <= kLargestFrameRate))
    throw HostError("--rate " + as_written + ": expected 1 ... 60 frames per second");
  return rate;
}

Warnings printed_warnings(const SourceOptions& options, std::ostream& out) {
  // The lambda holds `out` by reference, so the stream must outlive the returned Warnings.
  return Warnings(options.strict,
                  [&out](const Warning& warning) { out << "panel-host: " << warning_text(warning) << '\n'; });
}

PanelConfig read_panel(const SourceOptions& options, Warnings& warnings) {
  check_input_file(options.source);
  return read_panel_config(options.source, warnings);
}

WindowChoice choose_panel_windows(const SourceOptions& options, const PanelConfig& config, Warnings& warnings,
                                  std::ostream& notes) {
  // background_sizes supplies the background sizes choose_windows asks for; its notes are printed
  // here, and the windows it passes over go to `warnings`.
  WindowChoice choice = choose_windows(config, options.window, background_sizes(config), warnings);
  for (const std::string& note : choice.notes) notes << "panel-host: " << note << '\n';
  return choice;
}

std::vector<std::string> module_folders(const SourceOptions& options, const PanelConfig& config) {
  // The panel's own folder first ("." for a panel.cfg named without one).
  const fs::path panel_folder = fs::path(config.path).parent_path();
  std::vector<std::string> folders = {panel_folder.empty() ? std::string(".") : panel_folder.string()};
  for (const std::string& folder : options.gauge_folders) folders.push_back(folder);
  if (const std::optional<std::string> own = own_gauges_folder()) folders.push_back(*own);
  return folders;
}

namespace {

void start_session(OpenedSession& opened, const SourceOptions& options, const PanelConfig& config,
                   std::vector<const PanelWindow*> windows, Warnings& warnings) {
  opened.host.hide_sound_library(options.hide_sound_library);
  opened.host.calls().set_timeout(options.gauge_timeout);
  opened.session = std::make_unique<Session>(
      opened.host, config, std::move(windows),
      [folders = module_folders(options, config)](const std::string& module) {
        return find_module_file(module, folders, list_directory);
      },
      options.rate);
  // A session warning carries only a line number, so it is filed against the panel.cfg's path.
  for (const SessionWarning& warning : opened.session->warnings())
    warnings.add(config.path, warning.line, warning.message);
}

void report_loaded_modules(OpenedSession& opened, const SourceOptions& options, std::ostream& warnings,
                           std::set<std::string>& reported) {
  // insert(...).second is true only the first time a path is seen, so a module shared by several
  // slots, or by windows opened with the same `reported` set, is reported once; slots with no
  // module and paths the host did not load are skipped.
  for (const PanelSlot& slot : opened.session->slots())
    if (!slot.module_path.empty() && reported.insert(slot.module_path).second)
      if (const LoadedModule* module = opened.host.loaded(slot.module_path))
        report_module_warnings(*module, options.strict, warnings);
}

std::unique_ptr<OpenedSession> open_gauge(const SourceOptions& options, std::ostream& warnings) {
  if (options.gauge.empty()) throw HostError(options.source + ": name the gauge (MODULE GAUGE)");
  auto opened = std::make_unique<OpenedSession>();
  opened->host.hide_sound_library(options.hide_sound_library);
  opened->host.calls().set_timeout(options.gauge_timeout);
  opened->session = std::make_unique<Session>(opened->host, options.source, options.gauge, options.rate);
  report_module_warnings(*opened->host.loaded(options.source), options.strict, warnings);
  return opened;
}

}  // namespace

std::unique_ptr<OpenedSession> open_window(const SourceOptions& options, const PanelConfig& config,
                                           const PanelWindow& window, Warnings& warnings,
                                           std::ostream& module_warnings, std::set<std::string>& reported) {
  auto opened = std::make_unique<OpenedSession>();
  start_session(*opened, options, config, {&window}, warnings);
  opened->shown = {&window};
  report_loaded_modules(*opened, options, module_warnings, reported);
  return opened;
}

std::unique_ptr<OpenedSession> open_session(const SourceOptions& options, std::ostream& warnings) {
  check_input_file(options.source);
  // Any source not ending in .cfg is opened as a module.
  if (!names_panel_config(options.source)) return open_gauge(options, warnings);
  auto opened = std::make_unique<OpenedSession>();
  Warnings sink = printed_warnings(options, warnings);
  opened->config = read_panel(options, sink);
  const std::vector<const PanelWindow*> windows =
      choose_panel_windows(options, *opened->config, sink, warnings).windows;
  // For example, --window all on a panel with three drawable windows chooses three and fails here.
  if (windows.size() != 1)
    throw HostError("--window " + options.window + ": this command drives one window; name it with --window");
  start_session(*opened, options, *opened->config, windows, sink);
  opened->shown = windows;
  std::set<std::string> reported;
  report_loaded_modules(*opened, options, warnings, reported);
  return opened;
}

std::unique_ptr<OpenedSession> open_whole_panel(const SourceOptions& options, std::ostream& warnings) {
  // Only an empty or "all" --window on a panel.cfg takes this path; a named window or a module
  // goes through open_session.
  const bool every = options.window.empty() || options.window == "all";
  if (!every || !names_panel_config(options.source)) return open_session(options, warnings);
  check_input_file(options.source);
  auto opened = std::make_unique<OpenedSession>();
  Warnings sink = printed_warnings(options, warnings);
  opened->config = read_panel(options, sink);
  const PanelConfig& config = *opened->config;
  const BackgroundSizes backgrounds = background_sizes(config);
  // Every window that can be drawn is shown (each one that cannot is named);
  // the first is the one a command without --window would draw.
  opened->shown = choose_windows(config, "all", backgrounds, sink).windows;
  Warnings quiet;
  // The default choice is asked for again into a quiet sink, so the warnings of the first pass are
  // not printed twice.
  const PanelWindow* first = choose_windows(config, "", backgrounds, quiet).windows.front();
  const auto found = std::find(opened->shown.begin(), opened->shown.end(), first);
  // When the default window is not among those shown, the front end starts at index 0.
  opened->first_shown =
      found == opened->shown.end() ? 0 : static_cast<std::size_t>(found - opened->shown.begin());
  // Windows that cannot be drawn still run their gauges (logic and sound
  // gauges are often placed in one of size zero).
  std::vector<const PanelWindow*> every_window;
  for (const PanelWindow& window : config.windows) every_window.push_back(&window);
  start_session(*opened, options, config, std::move(every_window), sink);
  std::set<std::string> reported;
  report_loaded_modules(*opened, options, warnings, reported);
  return opened;
}

}  // namespace panel_host
