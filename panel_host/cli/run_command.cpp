// `panel-host run`: a script carried out on a gauge or a panel, one JSON line
// per event.
#include <fstream>
#include <iostream>
#include <memory>

#include "command_options.h"
#include "platform/input_files.h"
#include "script/event_lines.h"
#include "script/script_parser.h"
#include "script/script_runner.h"

namespace panel_host {
namespace {

// Parsed arguments of run; no_sound_library goes into the session options as hide_sound_library.
struct RunArguments {
  SourceArguments source;
  bool no_sound_library = false;
};

// Reads the script from the named file, or from standard input when none is given or it is "-";
// name is what messages call it.
int run(const RunArguments& arguments) {
  ReadSource read = read_source(arguments.source, "run", SourceShape::SourceAndScript);
  read.options.hide_sound_library = arguments.no_sound_library;
  std::ifstream file;
  std::istream* in = &std::cin;
  std::string name = "stdin";
  if (!read.script.empty() && read.script != "-") {
    // The script file is checked before the session opens, so a missing script fails before any
    // module loads.
    check_input_file(read.script);
    file.open(read.script);
    in = &file;
    name = read.script;
  }
  // Session messages go to standard error so that standard output holds only event lines and the
  // summary.
  const std::unique_ptr<OpenedSession> opened = open_session(read.options, std::cerr);
  EventLines lines(std::cout);
  ScriptRunner runner(*opened->session, lines);
  runner.tell_failures_to(std::cerr);
  runner.run(*in, name);
  // The gauges' kill routines and the modules' deinit are part of the run.
  opened->session->close();
  // Flushed after close and before the summary, so the summary comes after every event line.
  lines.flush();
  // Without expect lines the status is 0; otherwise 1 when any failed.
  if (!runner.had_expects()) return 0;
  std::cout << runner.expect_summary() << std::endl;
  return runner.expects_failed() > 0 ? 1 : 0;
}

}  // namespace

// The arguments are shared between the parser's bindings and the action lambda, which runs after
// this returns.
CommandEntry add_run_command(CLI::App& app) {
  auto arguments = std::make_shared<RunArguments>();
  CLI::App* command = app.add_subcommand(
      "run", "Carry out a script on a gauge (MODULE GAUGE) or a panel (PANEL.cfg), one JSON line per event");
  add_source(command, arguments->source, SourceShape::SourceAndScript);
  add_gauge_folders(command, arguments->source);
  add_window(command, arguments->source, "A panel's window: section, title or ident");
  add_rate(command, arguments->source, "Frames per second of the session clock (default 18)");
  add_strict(command, arguments->source);
  add_gauge_timeout(command, arguments->source);
  command->add_flag("--no-sound-library", arguments->no_sound_library,
                    "Hide the GaugeSound library from the modules");
  command->footer(kScriptCommandHelp);
  return {command, [arguments] { return run(*arguments); }};
}

}  // namespace panel_host
