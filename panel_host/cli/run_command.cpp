#include <fstream>
#include <iostream>

#include "commands.h"
#include "common/host_error.h"
#include "launch/session_source.h"
#include "script/event_lines.h"
#include "script/script_runner.h"

namespace panel_host {

int run_command(const RunOptions& options) {
  const std::vector<std::string>& args = options.arguments;
  SourceOptions source;
  source.source = args.at(0);
  std::string script_path;
  if (names_panel_config(source.source)) {
    if (args.size() > 2)
      throw HostError("run " + source.source + ": expected PANEL.cfg [SCRIPT|-], found '" + args[2] + "'");
    if (args.size() > 1) script_path = args[1];
  } else {
    if (args.size() < 2)
      throw HostError("run " + source.source + ": name the gauge (MODULE GAUGE [SCRIPT|-])");
    if (args.size() > 3) throw HostError("run: expected MODULE GAUGE [SCRIPT|-], found '" + args[3] + "'");
    source.gauge = args[1];
    if (args.size() > 2) script_path = args[2];
  }
  source.gauge_folders = options.gauge_folders;
  source.window = options.window;
  source.strict = options.strict;
  source.hide_sound_library = options.no_sound_library;
  source.rate = checked_rate(options.rate, options.rate_text);

  std::ifstream file;
  std::istream* in = &std::cin;
  std::string name = "stdin";
  if (!script_path.empty() && script_path != "-") {
    check_input_file(script_path);
    file.open(script_path);
    in = &file;
    name = script_path;
  }
  const std::unique_ptr<OpenedSession> opened = open_session(source, std::cerr);
  EventLines lines(std::cout);
  ScriptRunner runner(*opened->session, lines);
  runner.run(*in, name);
  lines.flush();
  if (!runner.had_expects()) return 0;
  std::cout << runner.expect_summary() << std::endl;
  return runner.expects_failed() > 0 ? 1 : 0;
}

}  // namespace panel_host
