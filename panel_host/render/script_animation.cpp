/*
 * Records an animation from a running script: the constructor hooks the session's after_frame
 * callback, and each frame adds pictures at the times from + n/fps of the session clock to a WebP
 * animation. It also updates an optional progress bar. finish unhooks the callback and writes the
 * file, and the destructor unhooks it too, so the callback never reaches a destroyed object.
 * script_duration measures the script's waits, for the bar.
 */
#include "script_animation.h"

#include <cmath>
#include <cstdio>

#include "common/host_error.h"
#include "script/script_timeline.h"

namespace panel_host {
namespace {

int milliseconds(double seconds) {
  // Rounded to the nearest millisecond; for example, one frame at 18 fps is 1/18 s, or 56 ms.
  return static_cast<int>(std::lround(seconds * 1000.0));
}

}  // namespace

double script_duration(std::istream& script, double rate) {
  double seconds = 0;
  try {
    // A script that cannot be timed gives 0, which turns the progress bar off.
    seconds = ScriptTimeline(script, "", rate).duration();
  } catch (const HostError&) {
    // The run itself will name the line.
  }
  // Reading to the end leaves the stream's error flags set; they are cleared so the rewind works
  // and the script can be run from its start.
  script.clear();
  script.seekg(0);
  return seconds;
}

ScriptAnimation::ScriptAnimation(PanelView& view, AnimationOptions options)
    : view_(view),
      options_(std::move(options)),
      animation_(options_.path, view.width(), view.height(), options_.quality) {
  view_.session().after_frame = [this](Session& session) { after_frame(session); };
}

ScriptAnimation::~ScriptAnimation() {
  view_.session().after_frame = nullptr;
}

void ScriptAnimation::after_frame(Session& session) {
  const double now = session.frame_clock();
  const double step = 1.0 / options_.fps;
  // Every capture time this frame reached shows the picture as it is now.
  bool painted = false;
  for (;;) {
    // Timestamps are taken from `from`, so the first picture is at 0 ms. The 1e-9 margin keeps a
    // due time that equals now except for rounding. A frame that jumps past several due times adds
    // the same picture for each, painted only once. For example, with from 2 and 18 fps, capture 3
    // is due at 2.1667 s.
    const double due = options_.from + captured_ * step;
    if (due > now + 1e-9 || (options_.to && due > *options_.to + 1e-9)) break;
    if (!painted) {
      view_.paint();
      painted = true;
    }
    animation_.add_frame(view_.frame(), milliseconds(captured_ * step));
    ++captured_;
  }
  if (options_.progress && options_.script_seconds > 0) {
    // The bar is 40 characters wide; the precision prints percent × 40 / 100 of the '=' signs, for
    // example 20 at 50%.
    const int percent = static_cast<int>(std::min(100.0, 100.0 * now / options_.script_seconds));
    if (percent != shown_percent_) {
      shown_percent_ = percent;
      std::fprintf(stderr, "\r%s [%-40.*s] %3d%%", options_.path.c_str(), percent * 40 / 100,
                   "========================================", percent);
      std::fflush(stderr);
    }
  }
}

int ScriptAnimation::finish() {
  view_.session().after_frame = nullptr;
  if (options_.progress && shown_percent_ >= 0) std::fprintf(stderr, "\n");
  if (captured_ == 0)
    throw HostError(options_.path + ": the script's clock never reached " + std::to_string(options_.from) +
                    " s: no frame to animate (does it have wait lines?)");
  // The last picture lasts until captured / fps. For example, 36 pictures at 18 fps end at 2000
  // ms.
  animation_.finish(milliseconds(captured_ / options_.fps));
  return captured_;
}

}  // namespace panel_host
