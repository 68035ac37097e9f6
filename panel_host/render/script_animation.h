// `render --animate`: pictures of a session taken at steady times of its
// clock while a script runs, written as an animated WebP.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "panel_view.h"
#include "webp_animation.h"

namespace panel_host {

struct AnimationOptions {
  std::string path;
  double fps = 18.0;
  double from = 0.0;
  std::optional<double> to;
  std::optional<float> quality;
  bool progress = false;      // a progress bar on standard error
  double script_seconds = 0;  // how long the script waits in all, for the bar
};

// Seconds the `wait` lines of a script add up to at `rate` frames a second
// (0 when one is not a number of seconds); the stream is rewound.
double script_duration(std::istream& script, double rate);

class ScriptAnimation {
 public:
  // Watches the session's frames from now on.
  ScriptAnimation(PanelView& view, AnimationOptions options);
  ~ScriptAnimation();
  ScriptAnimation(const ScriptAnimation&) = delete;
  ScriptAnimation& operator=(const ScriptAnimation&) = delete;

  // Writes the file; returns the number of frames. Throws HostError.
  int finish();

 private:
  void after_frame(Session& session);

  PanelView& view_;
  AnimationOptions options_;
  WebpAnimation animation_;
  int captured_ = 0;
  int shown_percent_ = -1;
};

}  // namespace panel_host
