// panel-host: loads gauge modules, drives them as the simulator's panel
// system does, and shows, checks and reports what they do.
#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>

#include "commands.h"
#include "common/host_error.h"
#include "script/script_parser.h"
#include "session/session_error.h"
#ifdef PANEL_HOST_RENDER
#include "render/render_command.h"
#endif
#ifdef PANEL_HOST_FEEDS
#include "feeds/import_command.h"
#endif
#ifdef PANEL_HOST_SERVE
#include "serve/serve_command.h"
#endif

namespace {

constexpr int kBadInput = 2;
constexpr int kInternalError = 70;  // EX_SOFTWARE

// Options that take one value per use and may be repeated, so that a value
// list never swallows the positional arguments after it.
template <class Value>
CLI::Option* add_repeatable(CLI::App* command, const std::string& name, std::vector<Value>& values,
                            const std::string& description) {
  return command->add_option(name, values, description)->allow_extra_args(false);
}

CLI::App* find_command(CLI::App& app, const std::string& name) {
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    if (command->get_name() == name) return command;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"panel-host: load, drive, render and check instrument-panel gauge modules"};
  app.set_version_flag("--version", std::string("panel-host ") + PANEL_HOST_VERSION);
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough(false);

  CLI::App* help_command = app.add_subcommand("help", "Show the help of panel-host or of one command");
  std::string help_topic;
  help_command->add_option("COMMAND", help_topic, "The command to explain");

  std::string module_path;
  std::string gauge;
  bool pretty = false;
  CLI::App* inspect_command = app.add_subcommand("inspect", "Print a module's records as one line of JSON");
  inspect_command->add_option("MODULE", module_path, "Gauge module (.gau)")->required();
  inspect_command->add_option("GAUGE", gauge, "Only this gauge");
  inspect_command->add_flag("--pretty", pretty, "Indent the JSON");

  panel_host::RunOptions run_options;
  CLI::App* run_command = app.add_subcommand(
      "run", "Carry out a script on a gauge (MODULE GAUGE) or a panel (PANEL.cfg), one JSON line per event");
  run_command
      ->add_option("SOURCE", run_options.arguments,
                   "MODULE GAUGE [SCRIPT|-] or PANEL.cfg [SCRIPT|-]; the script is read from standard input "
                   "when it is - or not given")
      ->required()
      ->expected(1, 3);
  add_repeatable(run_command, "--gauges", run_options.gauge_folders,
                 "Folder of modules a panel.cfg names (repeatable)");
  run_command->add_option("--window", run_options.window, "A panel's window: section, title or ident");
  run_command->add_option("--rate", run_options.rate_text,
                          "Frames per second of the session clock (default 18)");
  run_command->add_flag("--strict", run_options.strict, "Treat warnings about the panel as errors");
  run_command->add_flag("--no-sound-library", run_options.no_sound_library,
                        "Hide the GaugeSound library from the modules");
  run_command->footer(panel_host::kScriptCommandHelp);

#ifdef PANEL_HOST_RENDER
  panel_host::RenderOptions render_options;
  std::vector<std::string> render_sources;
  std::string scale_text = "1";
  std::string render_rate_text = "18";
  CLI::App* render_command =
      app.add_subcommand("render", "Draw a gauge (MODULE GAUGE) or a panel (PANEL.cfg) to a PNG file");
  render_command->add_option("SOURCE", render_sources, "MODULE GAUGE or PANEL.cfg")
      ->required()
      ->expected(1, 2);
  render_command->add_option("-o,--output", render_options.output,
                             "PNG file to write, or - for standard output (or --animate; not with --list)");
  render_command->add_flag("--list", render_options.list,
                           "Print a panel's windows and gauges as JSON lines instead of drawing");
  add_repeatable(render_command, "--set", render_options.sets,
                 "Host variable ID=VALUE before the script (repeatable)");
  render_command->add_option("--script", render_options.script, "Script carried out before drawing");
  add_repeatable(render_command, "--fail", render_options.fails, "Failure key to activate (repeatable)");
  render_command->add_flag("--night", render_options.night, "Darken every element that is not lit");
  render_command->add_option("--scale", scale_text,
                             "Output pixels per gauge pixel or size_mm unit (default 1)");
  add_repeatable(render_command, "--gauges", render_options.source.gauge_folders,
                 "Folder of modules a panel.cfg names (repeatable)");
  render_command->add_option("--window", render_options.source.window,
                             "A panel's window: section, title or ident; all: every visible window in a row");
  render_command->add_option("--rate", render_rate_text,
                             "Frames per second of the session clock (default 18)");
  render_command->add_flag("--strict", render_options.source.strict,
                           "Treat warnings about the panel as errors");
  render_command->add_option("--expect", render_options.golden, "Golden PNG the picture must match");
  render_command
      ->add_option("--tolerance", render_options.tolerance,
                   "Largest allowed difference of any channel with --expect (default 0)")
      ->check(CLI::Range(0, 255));
  std::optional<double> animate_to;
  std::optional<float> animate_quality;
  render_command->add_option("--animate", render_options.animation,
                             "Animated WebP of the script's run, one frame every 1/FPS s of its clock");
  render_command->add_option("--fps", render_options.fps, "Frames per second of --animate (default 18)");
  render_command->add_option("--from", render_options.from,
                             "Seconds of the script's clock where --animate starts");
  render_command->add_option("--to", animate_to, "Seconds of the script's clock where --animate ends");
  render_command
      ->add_option("--quality", animate_quality, "0 ... 100: lossy --animate frames (default lossless)")
      ->check(CLI::Range(0, 100));
#endif

#ifdef PANEL_HOST_FEEDS
  // import: a FlightGear capture to a script.
  panel_host::feeds::ImportOptions import_options;
  CLI::App* import_command = app.add_subcommand(
      "import", "Turn a FlightGear generic-protocol capture into a script of set and wait lines");
  import_command->add_option("CAPTURE", import_options.capture, "ASCII records, or binary ones back to back")
      ->required();
  import_command->add_option("--protocol", import_options.protocol, "FlightGear protocol file of the capture")
      ->required();
  import_command->add_option("-o,--output", import_options.output, "Script file (default: standard output)");
  import_command->add_option("--rate", import_options.rate, "Records per second, without a time chunk");
#endif

#ifdef PANEL_HOST_SERVE
  // serve: the live panel in the browser.
  panel_host::ServeOptions serve_options;
  std::vector<std::string> serve_sources;
  std::string serve_rate_text = "18";
  CLI::App* serve_command = app.add_subcommand(
      "serve", "Run a gauge (MODULE GAUGE) or a panel (PANEL.cfg) live and serve it to a browser");
  serve_command->add_option("SOURCE", serve_sources, "MODULE GAUGE or PANEL.cfg")->required()->expected(1, 2);
  serve_command->add_option("--port", serve_options.port, "TCP port (default 8088; 0: any free port)");
  serve_command->add_option("--bind", serve_options.bind, "Address to listen on (default 127.0.0.1)");
  serve_command->add_option("--rate", serve_rate_text, "Frames per second, 1 ... 60 (default 18)");
  serve_command->add_option("--scale", serve_options.scale_text,
                            "Picture pixels per gauge pixel or size_mm unit (default 1)");
  serve_command->add_option("--window", serve_options.settings.source.window,
                            "A panel's window: section, title or ident");
  serve_command->add_option("--script", serve_options.settings.script, "Script carried out before serving");
  add_repeatable(serve_command, "--gauges", serve_options.settings.source.gauge_folders,
                 "Folder of modules a panel.cfg names (repeatable)");
  serve_command->add_flag("--strict", serve_options.settings.source.strict,
                          "Treat warnings about the panel as errors");
  serve_command->add_option("--flightgear", serve_options.flightgear,
                            "Live FlightGear feed: udp:[ADDR:]PORT (loopback unless ADDR is given)");
  serve_command->add_option("--protocol", serve_options.protocol,
                            "The feed's generic-protocol file (FILE.xml)");
  serve_command->add_option("--record", serve_options.settings.playback.record,
                            "Write every change of the variables to FILE as a script");
  serve_command->add_option("--replay", serve_options.settings.playback.replay,
                            "Play SCRIPT's waits in real time, with play, pause, speed and seek on the page");
  serve_command->add_option("--speed", serve_options.speed_text, "Replay speed, 1/16 ... 16 (default 1)");
  serve_command->add_flag("--loop", serve_options.settings.playback.loop,
                          "Start the replay again at its end");
#endif

  // An unknown command is named as such, not as a stray argument.
  if (argc > 1 && argv[1][0] != '-' && find_command(app, argv[1]) == nullptr) {
    std::cerr << "panel-host: unknown command '" << argv[1] << "' (see panel-host --help)\n";
    return kBadInput;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : kBadInput;
  }
  try {
    if (*help_command) {
      if (help_topic.empty()) {
        std::cout << app.help();
        return 0;
      }
      CLI::App* topic = find_command(app, help_topic);
      if (topic == nullptr || topic == help_command) {
        std::cerr << "panel-host: help: unknown command '" << help_topic << "'\n";
        return kBadInput;
      }
      std::cout << topic->help();
      return 0;
    }
    if (*inspect_command) return panel_host::inspect_command(module_path, gauge, pretty);
    if (*run_command) {
      run_options.rate = panel_host::parse_value(run_options.rate_text, "--rate");
      return panel_host::run_command(run_options);
    }
#ifdef PANEL_HOST_RENDER
    if (*render_command) {
      render_options.source.source = render_sources.at(0);
      if (render_sources.size() > 1) render_options.source.gauge = render_sources[1];
      render_options.scale_text = scale_text;
      render_options.to = animate_to;
      render_options.quality = animate_quality;
      render_options.scale = panel_host::parse_value(scale_text, "--scale");
      render_options.source.rate =
          panel_host::checked_rate(panel_host::parse_value(render_rate_text, "--rate"), render_rate_text);
      return panel_host::render(render_options, std::cout, std::cerr);
    }
#endif
#ifdef PANEL_HOST_FEEDS
    if (*import_command) return panel_host::feeds::import_capture(import_options, std::cout, std::cerr);
#endif
#ifdef PANEL_HOST_SERVE
    if (*serve_command) {
      panel_host::SourceOptions& source = serve_options.settings.source;
      source.source = serve_sources.at(0);
      if (serve_sources.size() > 1) source.gauge = serve_sources[1];
      if (panel_host::names_panel_config(source.source) != source.gauge.empty())
        throw panel_host::HostError("serve " + source.source +
                                    (source.gauge.empty()
                                         ? ": name the gauge (MODULE GAUGE)"
                                         : ": a panel.cfg is served whole; drop '" + source.gauge + "'"));
      source.rate =
          panel_host::checked_rate(panel_host::parse_value(serve_rate_text, "--rate"), serve_rate_text);
      serve_options.settings.scale = panel_host::parse_value(serve_options.scale_text, "--scale");
      return panel_host::serve(serve_options, std::cout, std::cerr);
    }
#endif
  } catch (const panel_host::HostError& error) {
    std::cout.flush();
    std::cerr << "panel-host: " << error.what() << '\n';
    return kBadInput;
  } catch (const panel_host::ScriptError& error) {
    std::cout.flush();
    std::cerr << "panel-host: " << error.what() << '\n';
    return kBadInput;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "panel-host: internal error: out of memory\n";
    return kInternalError;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "panel-host: internal error: " << error.what() << '\n';
    return kInternalError;
  } catch (...) {
    std::cout.flush();
    std::cerr << "panel-host: internal error: an unknown exception\n";
    return kInternalError;
  }
  return 0;
}
