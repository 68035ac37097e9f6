#include "render_command.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "core/host_error.h"
#include "fonts.h"
#include "golden_compare.h"
#include "panel_view.h"
#include "script_animation.h"
#include "session/script_interpreter.h"

namespace panel_host {
namespace {

constexpr double kLargestScale = 16.0;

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

std::int32_t failure_key(const std::string& key) {
  try {
    return static_cast<std::int32_t>(parse_integer(key, "failure key", 1, INT32_MAX));
  } catch (const ScriptError& error) {
    throw HostError("--fail " + key + ": " + error.what());
  }
}

bool ends_with(const std::string& path, const std::string& suffix) {
  if (path.size() < suffix.size()) return false;
  std::string tail = path.substr(path.size() - suffix.size());
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == suffix;
}

int render_once(const RenderOptions& options, std::ostream& out, std::ostream& messages) {
  if (!(options.scale > 0.0 && options.scale <= kLargestScale))
    throw HostError("--scale " + options.scale_text + ": expected a scale above 0 and up to 16");
  const bool panel = names_panel_config(options.source.source);
  if (panel && !options.source.gauge.empty())
    throw HostError(options.source.source + ": a panel.cfg is rendered whole; drop the gauge name '" +
                    options.source.gauge + "'");
  if (options.output.empty() && options.animation.empty())
    throw HostError("render: give -o FILE.png, --animate FILE.webp or both");
  if (!options.animation.empty()) {
    if (!ends_with(options.animation, ".webp"))
      throw HostError("--animate " + options.animation + ": the animation must be a .webp file");
    check_writable_path(options.animation);
    if (options.script.empty()) throw HostError("--animate needs a --script whose wait lines move the clock");
    if (!(options.fps >= 1 && options.fps <= 60))
      throw HostError("--fps: expected 1 ... 60 frames per second");
    if (!(options.from >= 0) || (options.to && !(*options.to > options.from)))
      throw HostError("--from and --to: expected 0 <= from < to");
  }
  if (!options.output.empty() && options.output != "-") {
    if (!ends_with(options.output, ".png"))
      throw HostError("-o " + options.output + ": the output must be a .png file (or - for standard output)");
    check_writable_path(options.output);
  }
  std::vector<std::int32_t> keys;
  for (const std::string& key : options.fails) keys.push_back(failure_key(key));
  std::ifstream script;
  if (!options.script.empty()) {
    check_readable_file(options.script);
    script.open(options.script);
  }
  if (!options.golden.empty()) check_readable_file(options.golden);

  const std::unique_ptr<OpenedSession> opened = open_session(options.source, messages);
  Session& session = *opened->session;
  session.set_night(options.night);
  const std::vector<std::int32_t> listed = session.failure_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (std::find(listed.begin(), listed.end(), keys[i]) == listed.end())
      messages << "panel-host: warning: --fail " << options.fails[i] << ": no element of this "
               << (panel ? "panel" : "gauge") << " lists that failure key\n";
    session.fail(keys[i]);
  }
  PanelView view(session, options.scale);
  for (const std::string& assignment : options.sets) apply_set(session, assignment);
  SilentReporter reporter;
  ScriptInterpreter interpreter(session, reporter);
  std::unique_ptr<ScriptAnimation> animation;
  if (!options.animation.empty())
    animation =
        std::make_unique<ScriptAnimation>(view, AnimationOptions{.path = options.animation,
                                                                 .fps = options.fps,
                                                                 .from = options.from,
                                                                 .to = options.to,
                                                                 .quality = options.quality,
                                                                 .progress = ::isatty(2) != 0,
                                                                 .script_seconds = script_duration(script)});
  if (script.is_open()) interpreter.run(script, options.script);
  if (animation) {
    const int frames = animation->finish();
    out << options.animation << '\n';
    messages << "panel-host: " << options.animation << ": " << frames << " frames\n";
  }
  if (!options.output.empty()) {
    session.run_frame();
    view.paint();
    view.write_png(options.output);
    if (options.output != "-") out << options.output << '\n';
  }

  int status = 0;
  if (interpreter.had_expects()) {
    messages << "panel-host: " << options.script << ": " << interpreter.expect_summary() << '\n';
    if (interpreter.expects_failed() > 0) status = 1;
  }
  if (!options.golden.empty()) {
    const GoldenComparison comparison = compare_with_golden(view.frame(), options.golden, options.tolerance);
    if (!comparison.matches) {
      status = 1;
      messages << "panel-host: " << options.golden << ": " << comparison.summary << '\n';
      if (!comparison.difference.empty() && !options.output.empty() && options.output != "-") {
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
  struct ReleaseFonts {
    ~ReleaseFonts() { release_font_caches(); }
  } release;
  return render_once(options, out, messages);
}

}  // namespace panel_host
