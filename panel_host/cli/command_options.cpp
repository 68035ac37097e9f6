/*
 * Registers the source and common options on a CLI11 subcommand, binding each to a SourceArguments
 * field as raw text, then checks and converts that text after parsing. The add_ functions run
 * while the command line is set up, and read_source and checked_scale run once it is parsed. Each
 * check that fails throws HostError naming the option or command and the accepted range.
 */
#include "command_options.h"

#include "common/host_error.h"
#include "platform/input_files.h"
#include "script/script_words.h"

namespace panel_host {
namespace {

constexpr double kLargestScale = 16.0;
// Shorter limits than this the watchdog cannot keep.
constexpr double kShortestGaugeTimeout = 0.01;
constexpr double kLongestGaugeTimeout = 3600.0;

}  // namespace

CLI::Option* add_source(CLI::App* command, SourceArguments& arguments, SourceShape shape) {
  // With a script the source is one to three words: PANEL.cfg, then at most a script, or MODULE
  // GAUGE, then at most a script; read_source sorts out which shape was given.
  if (shape == SourceShape::SourceAndScript)
    return command
        ->add_option(
            "SOURCE", arguments.words,
            "MODULE GAUGE [SCRIPT|-] or PANEL.cfg [SCRIPT|-]; the script is read from standard input "
            "when it is - or not given")
        ->required()
        ->expected(1, 3);
  return command->add_option("SOURCE", arguments.words, "MODULE GAUGE or PANEL.cfg")
      ->required()
      ->expected(1, 2);
}

CLI::Option* add_gauge_folders(CLI::App* command, SourceArguments& arguments) {
  // The option is repeatable and allows no extra arguments, so `--gauges A MODULE GAUGE` leaves
  // MODULE and GAUGE to SOURCE.
  return add_repeatable(command, "--gauges", arguments.gauge_folders,
                        "Folder of modules a panel.cfg names (repeatable)");
}

CLI::Option* add_window(CLI::App* command, SourceArguments& arguments, const std::string& description) {
  return command->add_option("--window", arguments.window, description);
}

CLI::Option* add_rate(CLI::App* command, SourceArguments& arguments, const std::string& description) {
  return command->add_option("--rate", arguments.rate, description);
}

CLI::Option* add_strict(CLI::App* command, SourceArguments& arguments) {
  return command->add_flag("--strict", arguments.strict,
                           "Treat warnings about the panel or its modules as errors");
}

CLI::Option* add_gauge_timeout(CLI::App* command, SourceArguments& arguments) {
  return command->add_option("--gauge-timeout", arguments.gauge_timeout,
                             "Seconds one call into a gauge may take before it counts as hung (default 10; "
                             "0: no limit, as under a debugger)");
}

ReadSource read_source(const SourceArguments& arguments, const std::string& command, SourceShape shape) {
  const std::vector<std::string>& words = arguments.words;
  const bool takes_script = shape == SourceShape::SourceAndScript;
  const std::string script = takes_script ? " [SCRIPT|-]" : "";
  ReadSource read;
  SourceOptions& source = read.options;
  // SOURCE is required, so at least one word is present here.
  source.source = words.at(0);
  check_input_file(source.source);
  const std::string named = command + " " + source.source;
  if (names_panel_config(source.source)) {
    // This is the index of the first word a panel.cfg cannot take: 2 when a script may follow, 1
    // otherwise. For example, `panel.cfg s.txt extra` has three words, more than 2, so the error
    // names 'extra'.
    const std::size_t surplus = takes_script ? 2 : 1;
    if (words.size() > surplus)
      throw HostError(takes_script
                          ? named + ": expected PANEL.cfg" + script + ", found '" + words[surplus] + "'"
                          : named + ": a panel.cfg takes no gauge name; drop '" + words[1] + "'");
    // Without a second word the script stays empty, which means standard input.
    if (words.size() > 1) read.script = words[1];
  } else {
    if (words.size() < 2) throw HostError(named + ": name the gauge (MODULE GAUGE" + script + ")");
    source.gauge = words[1];
    if (words.size() > 2) read.script = words[2];
  }
  source.gauge_folders = arguments.gauge_folders;
  source.window = arguments.window;
  source.strict = arguments.strict;
  source.rate = parse_value(arguments.rate, "--rate");
  // The negated range test also rejects a NaN, since every comparison with NaN is false.
  if (!(source.rate >= 1.0 && source.rate <= kLargestFrameRate))
    throw HostError("--rate " + arguments.rate + ": expected 1 ... 60 frames per second");
  source.gauge_timeout = parse_value(arguments.gauge_timeout, "--gauge-timeout");
  // Zero is allowed on its own; a positive value such as 0.005 still fails for being under the
  // shortest limit.
  if (!(source.gauge_timeout == 0.0 ||
        (source.gauge_timeout >= kShortestGaugeTimeout && source.gauge_timeout <= kLongestGaugeTimeout)))
    throw HostError("--gauge-timeout " + arguments.gauge_timeout +
                    ": expected 0.01 ... 3600 seconds, or 0 for no limit");
  return read;
}

double checked_scale(const std::string& text) {
  const double scale = parse_value(text, "--scale");
  // Zero and negative scales fail here, as does NaN by the same negated test.
  if (!(scale > 0.0 && scale <= kLargestScale))
    throw HostError("--scale " + text + ": expected a scale above 0 and up to 16");
  return scale;
}

}  // namespace panel_host
