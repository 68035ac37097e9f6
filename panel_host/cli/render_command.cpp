// `panel-host render`: draws one gauge (MODULE GAUGE) or a window of a panel
// (PANEL.cfg; --window all: every window that can be drawn, in a row) to a PNG file,
// after --set values, --fail keys, --night and a script, and one last frame;
// with --expect, compares it with a golden one. --list prints the panel's
// windows and gauges as JSON lines instead.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "command_options.h"
#include "common/host_error.h"
#include "common/names.h"
#include "panel_file/window_choice.h"
#include "platform/input_files.h"
#include "render/fonts.h"
#include "render/golden_compare.h"
#include "render/panel_lookup.h"
#include "render/panel_view.h"
#include "render/png_writer.h"
#include "render/script_animation.h"
#include "render/window_row.h"
#include "report/panel_listing.h"
#include "script/script_runner.h"

namespace panel_host {
namespace {

// Filled by the parser; render() then sets source from arguments and scale from scale_text before
// render_once reads either.
struct RenderOptions {
  SourceArguments arguments;
  SourceOptions source;
  // Empty: no PNG is written, and then --animate must be given.
  std::string output;              // "-": standard output
  std::vector<std::string> sets;   // ID=VALUE
  std::vector<std::string> fails;  // failure keys
  std::string script;
  bool night = false;
  double scale = 1.0;
  std::string scale_text = "1";  // as written, for messages
  std::string golden;            // --expect
  // Largest allowed per-channel difference for --expect; the parser limits it to 0 ... 255.
  int tolerance = 0;
  bool update = false;  // --update: write the golden when it is missing or differs
  // --animate: one frame every 1/fps seconds of the script's clock, from
  // `from` to `to`, as an animated WebP (lossless without a quality).
  std::string animation;
  // Checked by render_once to lie in 1 ... 60 only when --animate is given.
  double fps = 18.0;
  double from = 0.0;
  // Empty: the animation runs to the script's end; when given it must be greater than from.
  std::optional<double> to;
  std::optional<float> quality;
  bool list = false;  // print the panel's windows as JSON lines instead of drawing
};

// Splits at the first '=': "12=3.5" gives id 12 (0 ... UINT32_MAX) and the value parse_value reads
// from "3.5"; no '=' is an error. A ScriptError comes back as a HostError naming the --set
// argument.
command::SetVariable variable_set(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  try {
    if (equals == std::string::npos) throw ScriptError("expected ID=VALUE");
    const auto id = parse_integer(assignment.substr(0, equals), "variable id", 0, UINT32_MAX);
    return {static_cast<std::uint32_t>(id), parse_value(assignment.substr(equals + 1), "value")};
  } catch (const ScriptError& error) {
    throw HostError("--set " + assignment + ": " + error.what());
  }
}

// Only 1 ... INT32_MAX is accepted, so 0 and negative keys are rejected; the error names the
// --fail argument.
std::int32_t failure_key(const std::string& key) {
  try {
    return static_cast<std::int32_t>(parse_integer(key, "failure key", 1, INT32_MAX));
  } catch (const ScriptError& error) {
    throw HostError("--fail " + key + ": " + error.what());
  }
}

// Paints with the SOURCE operator so every pixel, alpha included, replaces the blank surface's
// instead of blending with it; the --window all loop uses it to keep each window's picture in a
// Surface of its own after that window's DrawnWindow is gone.
Surface copy_surface(cairo_surface_t* source) {
  Surface copy =
      make_image_surface(cairo_image_surface_get_width(source), cairo_image_surface_get_height(source));
  Context context(cairo_create(copy.get()));
  cairo_set_source_surface(context.get(), source, 0, 0);
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(context.get());
  return copy;
}

// Members are destroyed in reverse order, so view goes before opened, whose session the view was
// built on.
struct DrawnWindow {
  std::unique_ptr<OpenedSession> opened;
  std::unique_ptr<PanelView> view;
};

// Reads the panel.cfg and writes its listing without opening any session; only panel files are
// accepted, and the drawing options are not checked on this path.
int list_panel(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  if (!names_panel_config(options.source.source))
    throw HostError(options.source.source + ": --list lists the windows of a panel.cfg");
  Warnings warnings = printed_warnings(options.source, messages);
  const PanelConfig config = read_panel(options.source, warnings);
  Host host;
  write_panel_listing(config, panel_lookup(config, module_folders(options.source, config), host), out);
  return 0;
}

// The picture against --expect's golden. With --update a missing or different
// golden is written and holds; without, a missing one is written beside it
// (NAME.new.png) for a look, and a different one gets the picture of its
// differences beside the output. Says what it did on `messages`.
bool golden_holds(cairo_surface_t* picture, const RenderOptions& options, std::ostream& messages) {
  // The golden's path, with the ".png" that render_once has checked.
  const std::string& golden = options.golden;
  const std::string said = "panel-host: " + golden + ": ";
  // Drops the last four characters: "gold/a.png" gives "gold/a.new.png".
  const std::string rendered = golden.substr(0, golden.size() - 4) + ".new.png";
  // The golden written: what a run without it left beside it is stale.
  const auto write_golden = [&] {
    write_png_file(picture, golden);
    std::error_code ignored;
    std::filesystem::remove(rendered, ignored);
  };
  if (!std::filesystem::exists(golden)) {
    if (options.update) {
      write_golden();
      messages << said << "written (there was no golden picture)\n";
      return true;
    }
    write_png_file(picture, rendered);
    messages << said << "no such golden picture; the rendered one is " << rendered
             << " (look at it, then rename it, or run again with --update)\n";
    return false;
  }
  // Compared with the tolerance; a match needs no message.
  const GoldenComparison comparison = compare_with_golden(picture, golden, options.tolerance);
  if (comparison.matches) return true;
  if (options.update) {
    write_golden();
    messages << said << "updated: " << comparison.summary << '\n';
    return true;
  }
  messages << said << comparison.summary << '\n';
  // The difference picture is written only beside a real output file: "out/g.png" gives
  // "out/g.diff.png"; with no -o or with -o - there is nowhere to put it.
  if (!comparison.difference.empty() && !options.output.empty() && options.output != "-") {
    const std::string diff = options.output.substr(0, options.output.size() - 4) + ".diff.png";
    write_difference_png(comparison, diff);
    messages << "panel-host: the differences are shown in " << diff << '\n';
  }
  return false;
}

// Every option and file is checked before any module is loaded, so a bad argument ends the command
// before gauge code runs. Returns 0, or 1 when an expect line or the golden fails; other errors
// are thrown.
int render_once(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  const bool panel = names_panel_config(options.source.source);
  // --list goes first, so -o, --animate and the rest are not checked for it.
  if (options.list) return list_panel(options, out, messages);
  if (options.output.empty() && options.animation.empty())
    throw HostError("render: give -o FILE.png, --animate FILE.webp or both");
  if (!options.animation.empty()) {
    if (!ends_without_case(options.animation, ".webp"))
      throw HostError("--animate " + options.animation + ": the animation must be a .webp file");
    check_writable_path(options.animation);
    if (options.script.empty()) throw HostError("--animate needs a --script whose wait lines move the clock");
    // Written as a negated range so that NaN is rejected too.
    if (!(options.fps >= 1 && options.fps <= 60))
      throw HostError("--fps: expected 1 ... 60 frames per second");
    // from must be at least 0 and to strictly above it: --from 2 --to 2 is rejected.
    if (!(options.from >= 0) || (options.to && !(*options.to > options.from)))
      throw HostError("--from and --to: expected 0 <= from < to");
  }
  if (!options.output.empty() && options.output != "-") {
    if (!ends_without_case(options.output, ".png"))
      throw HostError("-o " + options.output + ": the output must be a .png file (or - for standard output)");
    check_writable_path(options.output);
  }
  // Keys and sets are parsed here, before any session opens, so a bad --fail or --set fails early.
  std::vector<std::int32_t> keys;
  for (const std::string& key : options.fails) keys.push_back(failure_key(key));
  std::vector<command::SetVariable> sets;
  for (const std::string& assignment : options.sets) sets.push_back(variable_set(assignment));
  std::ifstream script;
  if (!options.script.empty()) {
    check_input_file(options.script);
    script.open(options.script);
  }
  // --update without --expect has no golden to write.
  if (options.update && options.golden.empty())
    throw HostError("--update writes the golden picture of --expect GOLDEN.png; give --expect");
  if (!options.golden.empty()) {
    if (!ends_without_case(options.golden, ".png"))
      throw HostError("--expect " + options.golden + ": the golden picture must be a .png file");
    // A missing golden is made (--update) or written beside it for a look.
    if (std::filesystem::exists(options.golden))
      check_input_file(options.golden);
    else
      check_writable_path(options.golden);
  }

  Warnings warnings = printed_warnings(options.source, messages);
  std::optional<PanelConfig> config;
  // A gauge session is one entry with no window, so the code below runs the same way for both
  // sources.
  std::vector<const PanelWindow*> windows = {nullptr};  // a gauge session: no window
  bool in_row = false;                                  // --window all
  if (panel) {
    check_input_file(options.source.source);
    config = read_panel(options.source, warnings);
    const WindowChoice choice = choose_panel_windows(options.source, *config, warnings, messages);
    windows = choice.windows;
    in_row = choice.every;
    // A script and an animation drive one session, and --window all opens one per window.
    if (in_row && script.is_open())
      throw HostError("--script drives the session of one window; choose it with --window");
    if (in_row && !options.animation.empty())
      throw HostError("--animate draws one window; choose it with --window");
  }

  // Each window is a session of its own; the host has one at a time, so with
  // --window all each is drawn and closed before the next opens.
  std::vector<std::int32_t> listed;
  // Passed to every open_window call, so it spans all windows of --window all.
  std::set<std::string> reported_modules;
  // Opens a session and applies, in this order: night, the failure keys the session lists
  // (recorded in listed), each --fail key, the view, then each --set value.
  auto open_drawn = [&](const PanelWindow* window) {
    DrawnWindow drawn;
    drawn.opened = window != nullptr
                       ? open_window(options.source, *config, *window, warnings, messages, reported_modules)
                       : open_session(options.source, messages);
    Session& session = *drawn.opened->session;
    NoEvents none;
    session.apply(command::Night{options.night}, none);
    for (const std::int32_t key : session.failure_keys()) listed.push_back(key);
    for (const std::int32_t key : keys) session.apply(command::Fail{key}, none);
    drawn.view = std::make_unique<PanelView>(session, options.scale, warnings);
    for (const command::SetVariable& set : sets) session.apply(set, none);
    return drawn;
  };
  // keys was built from options.fails in the same order, so keys[i] and options.fails[i] are the
  // same argument; a key is warned about only if no window opened lists it.
  auto warn_unlisted_keys = [&] {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (std::find(listed.begin(), listed.end(), keys[i]) == listed.end())
        messages << "panel-host: --fail " << options.fails[i] << ": warning: no element of this "
                 << (panel ? "panel" : "gauge") << " lists that failure key\n";
  };

  DrawnWindow single;
  Surface row;
  cairo_surface_t* picture = nullptr;
  NoEvents no_events;
  std::unique_ptr<ScriptRunner> interpreter;
  // One window or a gauge: the script runs on this session, with an animation when asked.
  if (!in_row) {
    single = open_drawn(windows.front());
    warn_unlisted_keys();
    // Script events go to NoEvents, so nothing is printed for them, unlike run.
    interpreter = std::make_unique<ScriptRunner>(*single.opened->session, no_events);
    interpreter->tell_failures_to(messages);
    std::unique_ptr<ScriptAnimation> animation;
    if (!options.animation.empty())
      animation = std::make_unique<ScriptAnimation>(
          *single.view, AnimationOptions{.path = options.animation,
                                         .fps = options.fps,
                                         .from = options.from,
                                         .to = options.to,
                                         .quality = options.quality,
                                         .progress = ::isatty(2) != 0,
                                         .script_seconds = script_duration(script, options.source.rate)});
    if (script.is_open()) interpreter->run(script, options.script);
    if (animation) {
      // finish returns the number of frames written; the animation's path goes to standard output,
      // the count to messages.
      const int frames = animation->finish();
      out << options.animation << '\n';
      messages << "panel-host: " << options.animation << ": " << frames << " frames\n";
    }
    // One last frame after the script, so the picture shows its final state.
    single.opened->session->run_frame();
    picture = single.view->paint();
    // The gauges' kill routines and the modules' deinit are part of the run.
    single.opened->session->close();
  } else {
    // --window all: each window is opened, given one frame, painted into a copy, then closed
    // before the next opens.
    std::vector<Surface> frames;
    for (const PanelWindow* window : windows) {
      DrawnWindow drawn = open_drawn(window);
      drawn.opened->session->run_frame();
      frames.push_back(copy_surface(drawn.view->paint()));
      drawn.opened->session->close();
    }
    warn_unlisted_keys();
    std::vector<TitledFrame> titled;
    // Each title is paired with the surface kept in frames, which lives until this function
    // returns.
    for (std::size_t i = 0; i < windows.size(); ++i)
      titled.push_back({row_title(*windows[i]), frames[i].get()});
    FontLibrary fonts;
    row = compose_window_row(titled, fonts, options.scale);
    picture = row.get();
  }
  if (!options.output.empty()) {
    write_png_file(picture, options.output);
    if (options.output != "-") out << options.output << '\n';
  }

  int status = 0;
  // The expect summary is printed only when the script had expect lines; any failed one makes the
  // status 1.
  if (interpreter && interpreter->had_expects()) {
    messages << "panel-host: " << options.script << ": " << interpreter->expect_summary() << '\n';
    if (interpreter->expects_failed() > 0) status = 1;
  }
  // Checked even when the expects failed, so both results are reported.
  if (!options.golden.empty() && !golden_holds(picture, options, messages)) status = 1;
  return status;
}

// Takes the options by reference because it fills in source and scale; ReleaseFonts calls
// release_font_caches when this returns or throws.
int render(RenderOptions& options) {
  const ReadSource read = read_source(options.arguments, "render", SourceShape::Source);
  options.source = read.options;
  options.scale = checked_scale(options.scale_text);
  struct ReleaseFonts {
    ~ReleaseFonts() { release_font_caches(); }
  } release;
  return render_once(options, std::cout, std::cerr);
}

}  // namespace

// The options are shared between the parser's bindings and the action lambda, which runs after
// this returns.
CommandEntry add_render_command(CLI::App& app) {
  auto options = std::make_shared<RenderOptions>();
  SourceArguments& source = options->arguments;
  CLI::App* command =
      app.add_subcommand("render", "Draw a gauge (MODULE GAUGE) or a panel (PANEL.cfg) to a PNG file");
  add_source(command, source, SourceShape::Source);
  command->add_option(
      "-o,--output", options->output,
      "PNG file to write (its path is printed), or - for standard output (or --animate; not with --list)");
  command->add_flag("--list", options->list,
                    "Print a panel's windows and gauges as JSON lines instead of drawing");
  add_repeatable(command, "--set", options->sets, "Host variable ID=VALUE before the script (repeatable)");
  command->add_option("--script", options->script, "Script carried out before drawing");
  add_repeatable(command, "--fail", options->fails, "Failure key to activate (repeatable)");
  command->add_flag("--night", options->night, "Darken every element that is not lit");
  command->add_option("--scale", options->scale_text,
                      "Output pixels per gauge pixel or size_mm unit: above 0, up to 16 (default 1)");
  add_gauge_folders(command, source);
  add_window(
      command, source,
      "A panel's window: section, title or ident; all: every window that can be drawn, hidden ones too, "
      "in a row");
  add_rate(command, source, "Frames per second of the session clock (default 18)");
  add_strict(command, source);
  add_gauge_timeout(command, source);
  command->add_option(
      "--expect", options->golden,
      "Golden PNG the picture must match; when it is missing, the picture is written beside it "
      "as NAME.new.png");
  command->add_flag("--update", options->update,
                    "Write the --expect golden when it is missing or differs, and say so");
  // CLI::Range rejects a tolerance outside 0 ... 255 at parse time.
  command
      ->add_option("--tolerance", options->tolerance,
                   "Largest allowed difference of any channel with --expect (default 0)")
      ->check(CLI::Range(0, 255));
  command->add_option(
      "--animate", options->animation,
      "Animated WebP of the script's run, one frame every 1/FPS s of its clock; prints its path");
  command->add_option("--fps", options->fps, "Frames per second of --animate: 1 ... 60 (default 18)");
  command->add_option("--from", options->from,
                      "Seconds of the script's clock where --animate starts (default 0)");
  command->add_option("--to", options->to,
                      "Seconds of the script's clock where --animate ends (default: the script's end)");
  // CLI::Range keeps the quality within 0 ... 100 at parse time.
  command->add_option("--quality", options->quality, "0 ... 100: lossy --animate frames (default lossless)")
      ->check(CLI::Range(0, 100));
  return {command, [options] { return render(*options); }};
}

}  // namespace panel_host
