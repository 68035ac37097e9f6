/*
 * Carries out the render command: render_once checks every option before any session opens, then
 * reads a panel or gauge and opens one session per window. It applies night mode, failure keys and
 * --set values, and runs the script, capturing an animation while it runs. It then runs one last
 * frame and paints it, or paints every window into a titled row. Finally it writes the PNG,
 * reports the script's expect lines and compares the picture with a golden one. render wraps
 * render_once so the font caches are released however it ends.
 */
#include "render_command.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "common/host_error.h"
#include "fonts.h"
#include "golden_compare.h"
#include "panel_lookup.h"
#include "panel_view.h"
#include "png_writer.h"
#include "report/panel_listing.h"
#include "script_animation.h"
#include "session/script_interpreter.h"
#include "window_row.h"

namespace panel_host {
namespace {

// This matches the "up to 16" in the --scale message.
constexpr double kLargestScale = 16.0;

// The text is split at the first '=', so the value may itself contain '='. For example, "12=3.5"
// sets variable 12 from "3.5". Parse errors are rethrown as HostError naming the --set argument.
void apply_set(Session& session, const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  try {
    if (equals == std::string::npos) throw ScriptError("expected ID=VALUE");
    const auto id = parse_integer(assignment.substr(0, equals), "variable id", 0, UINT32_MAX);
    session.set_variable(static_cast<std::uint32_t>(id), parse_value(assignment.substr(equals + 1), "value"));
  } catch (const ScriptError& error) {
    throw HostError("--set " + assignment + ": " + error.what());
  }
}

// Keys run from 1 to INT32_MAX, so 0 and negative keys are rejected with the --fail argument
// named.
std::int32_t failure_key(const std::string& key) {
  try {
    return static_cast<std::int32_t>(parse_integer(key, "failure key", 1, INT32_MAX));
  } catch (const ScriptError& error) {
    throw HostError("--fail " + key + ": " + error.what());
  }
}

// The SOURCE operator replaces pixels rather than blending them, so the copy keeps transparency
// exactly. The copy outlives the window whose view painted it.
Surface copy_surface(cairo_surface_t* source) {
  Surface copy =
      make_image_surface(cairo_image_surface_get_width(source), cairo_image_surface_get_height(source));
  Context context(cairo_create(copy.get()));
  cairo_set_source_surface(context.get(), source, 0, 0);
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(context.get());
  return copy;
}

// Only the path's tail is lowered, so `suffix` must be lower case. For example, "OUT.PNG" ends
// with ".png".
bool ends_with(const std::string& path, const std::string& suffix) {
  if (path.size() < suffix.size()) return false;
  std::string tail = path.substr(path.size() - suffix.size());
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == suffix;
}

// Members are destroyed in reverse order, so the view goes before the session it was built on.
struct DrawnWindow {
  std::unique_ptr<OpenedSession> opened;
  std::unique_ptr<PanelView> view;
};

// Lists windows and gauges without drawing, so no output file is needed.
int list_panel(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  if (!names_panel_config(options.source.source))
    throw HostError(options.source.source + ": --list lists the windows of a panel.cfg");
  Warnings warnings = printed_warnings(options.source, messages);
  const PanelConfig config = read_panel(options.source, warnings);
  Host host;
  write_panel_listing(config, panel_lookup(config, module_folders(options.source, config), host), out);
  return 0;
}

int render_once(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  // The test is written negated so a NaN scale is rejected too; the --fps and --from/--to checks
  // below follow the same pattern.
  if (!(options.scale > 0.0 && options.scale <= kLargestScale))
    throw HostError("--scale " + options.scale_text + ": expected a scale above 0 and up to 16");
  const bool panel = names_panel_config(options.source.source);
  if (panel && !options.source.gauge.empty())
    throw HostError(options.source.source + ": a panel.cfg is rendered whole; drop the gauge name '" +
                    options.source.gauge + "'");
  // --list is handled after the scale and gauge checks but before the output checks, so it needs
  // neither -o nor --animate.
  if (options.list) return list_panel(options, out, messages);
  if (options.output.empty() && options.animation.empty())
    throw HostError("render: give -o FILE.png, --animate FILE.webp or both");
  if (!options.animation.empty()) {
    if (!ends_with(options.animation, ".webp"))
      throw HostError("--animate " + options.animation + ": the animation must be a .webp file");
    check_writable_path(options.animation);
    if (options.script.empty()) throw HostError("--animate needs a --script whose wait lines move the clock");
    if (!(options.fps >= 1 && options.fps <= 60))
      throw HostError("--fps: expected 1 ... 60 frames per second");
    // The start must be at least 0, and an end, when given, must come after the start.
    if (!(options.from >= 0) || (options.to && !(*options.to > options.from)))
      throw HostError("--from and --to: expected 0 <= from < to");
  }
  // For "-" there is neither a suffix check nor a writability check, as nothing is created on
  // disk.
  if (!options.output.empty() && options.output != "-") {
    if (!ends_with(options.output, ".png"))
      throw HostError("-o " + options.output + ": the output must be a .png file (or - for standard output)");
    check_writable_path(options.output);
  }
  // Failure keys are parsed before anything is read or opened, so a bad key fails fast.
  std::vector<std::int32_t> keys;
  for (const std::string& key : options.fails) keys.push_back(failure_key(key));
  // One stream serves both script_duration, which rewinds it, and the interpreter's run.
  std::ifstream script;
  if (!options.script.empty()) {
    check_input_file(options.script);
    script.open(options.script);
  }
  if (!options.golden.empty()) check_input_file(options.golden);

  Warnings warnings = printed_warnings(options.source, messages);
  std::optional<PanelConfig> config;
  // A single null window sends open_drawn to open_session, for a gauge.
  std::vector<const PanelWindow*> windows = {nullptr};  // a gauge session: no window
  bool in_row = false;                                  // --window all
  if (panel) {
    check_input_file(options.source.source);
    config = read_panel(options.source, warnings);
    const WindowChoice choice = choose_panel_windows(options.source, *config, warnings, messages);
    windows = choice.windows;
    in_row = choice.every;
    // A script and an animation each drive one session, so neither can be combined with a row of
    // windows.
    if (in_row && script.is_open())
      throw HostError("--script drives the session of one window; choose it with --window");
    if (in_row && !options.animation.empty())
      throw HostError("--animate draws one window; choose it with --window");
  }

  // Each window is a session of its own; the host has one at a time, so with
  // --window all each is drawn and closed before the next opens.
  std::vector<std::int32_t> listed;
  // Night mode and failure keys are applied before the view is built, and --set values after it.
  // The keys each session lists are collected into `listed` across all windows opened.
  auto open_drawn = [&](const PanelWindow* window) {
    DrawnWindow drawn;
    drawn.opened = window != nullptr ? open_window(options.source, *config, *window, warnings)
                                     : open_session(options.source, messages);
    Session& session = *drawn.opened->session;
    session.set_night(options.night);
    for (const std::int32_t key : session.failure_keys()) listed.push_back(key);
    for (const std::int32_t key : keys) session.fail(key);
    drawn.view = std::make_unique<PanelView>(session, options.scale, warnings);
    for (const std::string& assignment : options.sets) apply_set(session, assignment);
    return drawn;
  };
  // Each --fail key is checked against the keys of every session opened so far. In a row this runs
  // after all windows, so a key listed by any one window raises no warning.
  auto warn_unlisted_keys = [&] {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (std::find(listed.begin(), listed.end(), keys[i]) == listed.end())
        messages << "panel-host: warning: --fail " << options.fails[i] << ": no element of this "
                 << (panel ? "panel" : "gauge") << " lists that failure key\n";
  };

  // These are declared outside the branches so the session and view behind `picture` stay alive
  // through writing and the golden comparison.
  DrawnWindow single;
  Surface row;
  cairo_surface_t* picture = nullptr;
  SilentReporter reporter;
  std::unique_ptr<ScriptInterpreter> interpreter;
  if (!in_row) {
    single = open_drawn(windows.front());
    warn_unlisted_keys();
    interpreter = std::make_unique<ScriptInterpreter>(*single.opened->session, reporter);
    std::unique_ptr<ScriptAnimation> animation;
    // The animation hooks the session before the script runs, so it sees every frame the script
    // produces. It is unhooked by finish or at the end of this block, before the last frame below.
    if (!options.animation.empty())
      animation = std::make_unique<ScriptAnimation>(
          *single.view, AnimationOptions{.path = options.animation,
                                         .fps = options.fps,
                                         .from = options.from,
                                         .to = options.to,
                                         .quality = options.quality,
                                         .progress = ::isatty(2) != 0,
                                         .script_seconds = script_duration(script)});
    if (script.is_open()) interpreter->run(script, options.script);
    if (animation) {
      const int frames = animation->finish();
      out << options.animation << '\n';
      messages << "panel-host: " << options.animation << ": " << frames << " frames\n";
    }
    // One more frame after the script, so the picture shows the session's final state.
    single.opened->session->run_frame();
    picture = single.view->paint();
  } else {
    std::vector<Surface> frames;
    for (const PanelWindow* window : windows) {
      DrawnWindow drawn = open_drawn(window);
      drawn.opened->session->run_frame();
      // `drawn` is destroyed at the end of each pass, so its picture is copied to outlive it.
      frames.push_back(copy_surface(drawn.view->paint()));
    }
    warn_unlisted_keys();
    std::vector<TitledFrame> titled;
    for (std::size_t i = 0; i < windows.size(); ++i)
      titled.push_back({row_title(*windows[i]), frames[i].get()});
    FontLibrary fonts;
    row = compose_window_row(titled, fonts, options.scale);
    picture = row.get();
  }
  if (!options.output.empty()) {
    // The PNG is written before the golden comparison, so the file exists even when the comparison
    // fails.
    write_png_file(picture, options.output);
    if (options.output != "-") out << options.output << '\n';
  }

  int status = 0;
  if (interpreter && interpreter->had_expects()) {
    messages << "panel-host: " << options.script << ": " << interpreter->expect_summary() << '\n';
    // Any failed expect line makes the exit status 1, while the picture is still written.
    if (interpreter->expects_failed() > 0) status = 1;
  }
  if (!options.golden.empty()) {
    const GoldenComparison comparison = compare_with_golden(picture, options.golden, options.tolerance);
    if (!comparison.matches) {
      status = 1;
      messages << "panel-host: " << options.golden << ": " << comparison.summary << '\n';
      if (!comparison.difference.empty() && !options.output.empty() && options.output != "-") {
        // Output files are known to end in ".png", so four characters are dropped. For example,
        // "out/gauge.png" gives "out/gauge.diff.png". No diff is written when the output is
        // standard output or absent.
        const std::string diff = options.output.substr(0, options.output.size() - 4) + ".diff.png";
        write_difference_png(comparison, diff);
        messages << "panel-host: the differences are shown in " << diff << '\n';
      }
    }
  }
  return status;
}

}  // namespace

int render(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  // The destructor runs when render_once returns or throws, after all the fonts, views and
  // sessions that render_once created are gone.
  struct ReleaseFonts {
    ~ReleaseFonts() { release_font_caches(); }
  } release;
  return render_once(options, out, messages);
}

}  // namespace panel_host
