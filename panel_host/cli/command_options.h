// What the commands share on the command line: the source they open (MODULE
// GAUGE or PANEL.cfg, and for `run` a script), the options that choose and
// pace it, and the checks of each, written once.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "launch/session_source.h"

namespace panel_host {

// What carries out a command once its line is parsed; returns the exit status.
using CommandAction = std::function<int()>;

struct CommandEntry {
  CLI::App* command;
  CommandAction action;
};

// Each command adds itself to the program's line.
CommandEntry add_help_command(CLI::App& app);
CommandEntry add_inspect_command(CLI::App& app);
CommandEntry add_run_command(CLI::App& app);
CommandEntry add_render_command(CLI::App& app);
CommandEntry add_serve_command(CLI::App& app);
CommandEntry add_import_command(CLI::App& app);
CommandEntry add_variables_command(CLI::App& app);

// The source and common options as written.
struct SourceArguments {
  std::vector<std::string> words;  // MODULE GAUGE or PANEL.cfg, then the script for `run`
  std::vector<std::string> gauge_folders;
  std::string window;
  std::string rate = "18";
  bool strict = false;
  std::string gauge_timeout = "10";
};

// Whether a command's source is followed by a script (`run`).
enum class SourceShape { Source, SourceAndScript };

// Options that take one value per use and may be repeated, so that a value
// list never swallows the positional arguments after it.
template <class Value>
CLI::Option* add_repeatable(CLI::App* command, const std::string& name, std::vector<Value>& values,
                            const std::string& description) {
  return command->add_option(name, values, description)->allow_extra_args(false);
}

CLI::Option* add_source(CLI::App* command, SourceArguments& arguments, SourceShape shape);
CLI::Option* add_gauge_folders(CLI::App* command, SourceArguments& arguments);
CLI::Option* add_window(CLI::App* command, SourceArguments& arguments, const std::string& description);
CLI::Option* add_rate(CLI::App* command, SourceArguments& arguments, const std::string& description);
CLI::Option* add_strict(CLI::App* command, SourceArguments& arguments);
CLI::Option* add_gauge_timeout(CLI::App* command, SourceArguments& arguments);

// The source a command opens, and the script that follows it.
struct ReadSource {
  SourceOptions options;
  std::string script;  // empty or "-": standard input
};

// Checks the source's shape (a module takes a gauge name, a panel.cfg none),
// the rate and the gauge timeout; throws HostError naming the command and
// what is wrong.
ReadSource read_source(const SourceArguments& arguments, const std::string& command, SourceShape shape);

// --scale: above 0 and up to 16; throws HostError.
double checked_scale(const std::string& text);

}  // namespace panel_host
