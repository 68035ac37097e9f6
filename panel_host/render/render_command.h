// `panel-host render`: draws one gauge (MODULE GAUGE) or a window of a panel
// (PANEL.cfg; --window all: every window that can be drawn, in a row) to a PNG file,
// after --set values, --fail keys, --night and a script, and one last frame;
// with --expect, compares it with a golden one. --list prints the panel's
// windows and gauges as JSON lines instead.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launch/session_source.h"

namespace panel_host {

struct RenderOptions {
  SourceOptions source;
  std::string output;              // "-": standard output
  std::vector<std::string> sets;   // ID=VALUE
  std::vector<std::string> fails;  // failure keys
  std::string script;
  bool night = false;
  double scale = 1.0;
  std::string scale_text = "1";  // as written, for messages
  std::string golden;            // --expect
  int tolerance = 0;
  // --animate: one frame every 1/fps seconds of the script's clock, from
  // `from` to `to`, as an animated WebP (lossless without a quality).
  std::string animation;
  double fps = 18.0;
  double from = 0.0;
  std::optional<double> to;
  std::optional<float> quality;
  bool list = false;  // print the panel's windows as JSON lines instead of drawing
};

// Renders; prints the output path (unless it is standard output). Returns
// the exit status: 0, or 1 when the golden or an expect line did not match.
// Throws HostError for bad input.
int render(const RenderOptions& options, std::ostream& out, std::ostream& messages);

}  // namespace panel_host
