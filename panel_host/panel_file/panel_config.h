// panel.cfg as simmers write it: a [Window Titles] section naming the
// windows, [WindowNN] sections for the 2D windows and [VCockpitNN] sections
// for the virtual cockpit's panels, each with its background bitmap, its
// design size and its gauges (gaugeNN=Module!Gauge, x, y[, w[, h[, parameters]]]
// in size_mm units). Comments start with // or ; (whole lines or after a
// value); blank lines, CRLF, a UTF-8 byte-order mark and any letter case in
// keys and section names are accepted. A bad line spoils only what it
// describes: it is skipped, or its field taken as absent, with a warning that
// names the line and the field. Sections and keys that are known to change
// nothing here are read quietly and kept for --list. Only a file without any
// window section is an error.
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
  // None: the gauge's own size. Zero: a gauge that is run but draws nothing
  // (logic and sound gauges are placed so).
  std::optional<double> width, height;
  std::string parameters;  // the fields after the height, as written
};

// A key the host keeps as written (lower-case name), for --list.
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
  std::string night_file;  // the background at night (file_night=, else file_1024_night=)
  int night_file_line = 0;
  // size_mm=W[,H]; without H the height follows the background's proportions.
  std::optional<double> width_mm, height_mm;
  std::optional<int> pixel_width, pixel_height;  // pixel_size=W[,H]: a virtual cockpit's texture size
  bool visible = true;
  std::string ident;
  std::optional<unsigned> background_colour;  // 0x00BBGGRR from background_color=r,g,b
  std::vector<PanelKey> keys;                 // every window key read, in file order (not the gauges)
  std::vector<PanelGaugeLine> gauges;         // in the order of their numbers
  // htmlgaugeNN= lines, which this host cannot run: `gauge` holds the HTML
  // file as written and `module` is empty. In the order of their numbers.
  std::vector<PanelGaugeLine> html_gauges;
};

// A section that changes nothing in the host's panel ([Window Titles],
// [Views], [Default View], [Color], [VPaintingNN], [Fltsim]), kept for --list.
struct PanelSection {
  int line = 0;
  std::string name;  // as written
  std::vector<PanelKey> keys;
};

struct PanelConfig {
  std::string path;
  // [WindowNN] sections by number, then [VCockpitNN] sections by number.
  std::vector<PanelWindow> windows;
  std::vector<PanelSection> sections;  // in file order
};

// The line of a window's key `name` (lower case); 0 when it has none.
int key_line(const PanelWindow& window, const std::string& name);

// Reads a panel.cfg. What is skipped goes to `warnings` as "PATH:LINE: ...";
// throws HostError only for a file without any window section (or a line
// longer than the host reads).
PanelConfig read_panel_config(const std::string& path, Warnings& warnings);
PanelConfig parse_panel_config(std::istream& in, const std::string& path, Warnings& warnings);
// As above with a strict sink: the first warning is an error.
PanelConfig read_panel_config(const std::string& path);
PanelConfig parse_panel_config(std::istream& in, const std::string& path);

}  // namespace panel_host
