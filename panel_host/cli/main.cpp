// panel-host: loads gauge modules, drives them as the simulator's panel
// system does, and shows, checks and reports what they do. Each command's
// front end is a file of this folder; they share command_options.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "command_options.h"
#include "common/host_error.h"
#include "runtime/gauge_fault.h"
#include "script/script_words.h"
#include "session/session_error.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kGaugeFault = 3;
constexpr int kInternalError = 70;  // EX_SOFTWARE

constexpr const char* kExitStatuses =
    "Exit status: 0 done; 1 an expect line or a golden picture did not match; 2 bad input (a file, line or "
    "argument, named on standard error); 3 a gauge faulted: it crashed, threw or did not return in time "
    "(one line on standard error names the gauge, the callback and the script line); 70 an internal error.";

int failed(int status, const std::string& message) {
  std::cout.flush();
  std::cerr << "panel-host: " << message << '\n';
  return status;
}

// "COMMAND: what the parser found (see panel-host COMMAND --help)", in one line.
std::string option_error(const std::string& command, const CLI::ParseError& error) {
  std::string message = error.what();
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  if (command.empty()) return message + " (see panel-host --help)";
  return command + ": " + message + " (see panel-host " + command + " --help)";
}

// What was printed stays printed; then the process ends at once: no cleanup
// may run the faulted module's code again.
[[noreturn]] void gauge_failed(const panel_host::GaugeFault& fault) {
  std::cout.flush();
  std::fflush(stdout);
  std::cerr << "panel-host: " << fault.message() << std::endl;
  std::_Exit(kGaugeFault);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"panel-host: load, drive, render and check instrument-panel gauge modules"};
  app.set_version_flag("--version", std::string("panel-host ") + PANEL_HOST_VERSION);
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<panel_host::CommandEntry> commands = {panel_host::add_help_command(app),
                                                    panel_host::add_inspect_command(app),
                                                    panel_host::add_run_command(app)};
#ifdef PANEL_HOST_RENDER
  commands.push_back(panel_host::add_render_command(app));
#endif
#ifdef PANEL_HOST_FEEDS
  commands.push_back(panel_host::add_import_command(app));
#endif
#ifdef PANEL_HOST_SERVE
  commands.push_back(panel_host::add_serve_command(app));
#endif
  commands.push_back(panel_host::add_variables_command(app));
  app.footer(std::string("panel-host help COMMAND (or panel-host COMMAND --help) explains a command and its "
                         "options.\n\n") +
             kExitStatuses);

  // No command, or an unknown one, is named as such, not as a stray argument.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first.empty() ||
      (first.starts_with("-") && first != "-h" && first != "--help" && first != "--version")) {
    std::cerr << "panel-host: " << (first.empty() ? "name a command" : "unknown option '" + first + "'")
              << " (see panel-host --help)\n";
    return kBadInput;
  }
  const std::string command = first.starts_with("-") ? "" : first;
  if (!command.empty() &&
      std::none_of(commands.begin(), commands.end(), [&](const panel_host::CommandEntry& entry) {
        return entry.command->get_name() == command;
      })) {
    std::cerr << "panel-host: unknown command '" << command << "' (see panel-host --help)\n";
    return kBadInput;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version print as the parser writes them; an option error
    // is one line like every other error.
    if (error.get_exit_code() == 0) return app.exit(error);
    return failed(kBadInput, option_error(command, error));
  }
  try {
    for (const panel_host::CommandEntry& entry : commands)
      if (*entry.command) return entry.action();
  } catch (const panel_host::GaugeFault& fault) {
    gauge_failed(fault);
  } catch (const panel_host::HostError& error) {
    return failed(kBadInput, error.what());
  } catch (const panel_host::ScriptError& error) {
    return failed(kBadInput, error.what());
  } catch (const panel_host::SessionError& error) {
    return failed(kBadInput, error.what());
  } catch (const std::bad_alloc&) {
    return failed(kInternalError, "internal error: out of memory");
  } catch (const std::exception& error) {
    return failed(kInternalError, std::string("internal error: ") + error.what());
  } catch (...) {
    return failed(kInternalError, "internal error: an unknown exception");
  }
  return 0;
}
