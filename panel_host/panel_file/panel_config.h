// panel.cfg as simmers write it: a [Window Titles] section naming the
// windows, [WindowNN] sections for the 2D windows and [VCockpitNN] sections
// for the virtual cockpit's panels, each with its background bitmap, its
// design size and its gauges (gaugeNN=Module!Gauge, x, y[, w[, h[, parameters]]]
// in size_mm units). Comments start with // or ; (whole lines or after a
// value); blank lines, CRLF, a UTF-8 byte-order mark and any letter case in
// keys and section names are accepted. What the host does not use is skipped
// with a warning; a value that cannot mean anything is an error.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/warnings.h"

namespace panel_host {

struct PanelGaugeLine {
  int line = 0;    // where it stands in the file, for messages
  int number = 0;  // NN of gaugeNN; gauges are drawn in the order of their numbers
  std::string module;
  std::string gauge;
  double x = 0, y = 0;
  std::optional<double> width, height;
  std::string parameters;  // the fields after the height, as written
};

// A window key the host keeps as written (lower-case name), for --list.
struct PanelKey {
  int line = 0;
  std::string name;
  std::string value;
};

enum class PanelKind { Window, VirtualCockpit };

struct PanelWindow {
  int line = 0;      // the section's header line
  std::string name;  // "Window00", "VCockpit01" as written
  PanelKind kind = PanelKind::Window;
  int number = 0;     // NN of the section name
  std::string title;  // from [Window Titles]
  std::string file;   // background bitmap (file=, else file_1024=), relative to panel.cfg's folder
  int file_line = 0;
  // size_mm=W[,H]; without H the height follows the background's proportions.
  std::optional<double> width_mm, height_mm;
  std::optional<int> pixel_width, pixel_height;  // pixel_size=W,H: a virtual cockpit's texture size
  bool visible = true;
  std::string ident;
  std::optional<unsigned> background_colour;  // 0x00BBGGRR from background_color=r,g,b
  std::vector<PanelKey> keys;                 // every window key read, in file order (not the gauges)
  std::vector<PanelGaugeLine> gauges;         // in the order of their numbers
};

struct PanelConfig {
  std::string path;
  // [WindowNN] sections by number, then [VCockpitNN] sections by number.
  std::vector<PanelWindow> windows;
};

// Reads a panel.cfg. What is skipped goes to `warnings` as "PATH:LINE: ...";
// a malformed value throws HostError "PATH:LINE: what is wrong".
PanelConfig read_panel_config(const std::string& path, Warnings& warnings);
PanelConfig parse_panel_config(std::istream& in, const std::string& path, Warnings& warnings);
// As above with a strict sink: the first warning is an error.
PanelConfig read_panel_config(const std::string& path);
PanelConfig parse_panel_config(std::istream& in, const std::string& path);

}  // namespace panel_host
