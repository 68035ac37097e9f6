/*
 * Parses panel.cfg text line by line into a PanelConfig, tracking which kind of section is open
 * and sending every problem through a Reader that tags warnings with the file's path and a line
 * number. parse_panel_config strips comments, splits KEY=VALUE, rejects repeated sections and
 * keys, and hands gauge lines to gauge_line or html_gauge_line and other window keys to
 * window_key, which checks values with parse_number. Titles are held back and matched to windows
 * only after the last line; then gauges and windows are sorted by number and shared idents are
 * reported. The read_ and parse_ overloads differ only in the source stream and the warning sink.
 */
#include "panel_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "common/host_error.h"
#include "common/names.h"
#include "common/text_lines.h"
#include "platform/input_files.h"

namespace panel_host {
namespace {

// Bound for gauge x, y, width and height and for size_mm; parse_number rejects anything beyond it
// in either direction.
constexpr double kLargestCoordinate = 100000.0;
// Upper bound for each pixel_size value; these values must also be whole.
constexpr double kLargestTexture = 16384.0;

// Window keys kept as written and reported; they change nothing in the picture.
constexpr std::array kReportedKeys = {"position",
                                      "window_size_ratio",
                                      "windowsize_ratio",
                                      "window_pos",
                                      "window_size",
                                      "zorder",
                                      "nomenu",
                                      "type",
                                      "alpha",
                                      "alpha_blend",
                                      "sizeable",
                                      "child_3d",
                                      "render_3d_window",
                                      "no_luminous",
                                      "textures_below_panel",
                                      "textures_use_additive_blend",
                                      "disable_alpha_write"};

// The cast to unsigned char keeps std::isspace defined for bytes above 127, such as those of UTF-8
// text.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The number after `word` in "wordNN" (lower case), when all that follows is digits.
std::optional<int> numbered(std::string_view lowered, std::string_view word) {
  // At least one character must follow the word, so a bare "gauge" is not numbered.
  if (lowered.size() <= word.size() || lowered.substr(0, word.size()) != word) return std::nullopt;
  const std::string_view digits = lowered.substr(word.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars reads a leading '-' for int, so it is refused here: "window-0" would otherwise give
  // 0. A '+' or any trailing text, as in "gauge1a", fails the parse, and so does a number too
  // large for int.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
    return std::nullopt;
  return number;
}

// Sections that simmers' files carry and that change nothing in the host's panel.
bool known_other_section(const std::string& lowered) {
  // Any "fltsim." prefix counts, so "fltsim.0" and "fltsim.12" are both known.
  return lowered == "views" || lowered == "default view" || lowered == "color" ||
         numbered(lowered, "vpainting").has_value() || lowered == "fltsim" ||
         lowered.rfind("fltsim.", 0) == 0;
}

// The line without its comment (from the first // or ;) and surrounding blanks.
std::string_view content_of(std::string_view text) {
  // npos is the largest size_t, so min picks whichever marker comes first; "a=1 ; b // c" is cut
  // at ';'. A ';' or "//" inside a value also cuts it.
  const std::size_t comment = std::min(text.find("//"), text.find(';'));
  if (comment != std::string_view::npos) text = text.substr(0, comment);
  return trim(text);
}

// Splits at `separator` into at most `most` trimmed parts; the last part keeps
// any further separators.
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t most = SIZE_MAX) {
  std::vector<std::string_view> parts;
  for (;;) {
    // Once most - 1 parts are taken, the rest stays whole: split("a,b,c", ',', 2) gives "a" and
    // "b,c".
    const std::size_t at = parts.size() + 1 == most ? std::string_view::npos : text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string format(double value) {
  char text[32];
  // %g gives the short form used in messages, e.g. 100000 prints as "100000" and 0 as "0".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The number `text` stands for within min ... max (and whole when asked);
// nothing when it is not one, with what is wrong in `problem`.
std::optional<double> parse_number(std::string_view text, const std::string& what, double min, double max,
                                   bool whole, std::string& problem) {
  std::string_view digits = text;
  // from_chars does not accept a leading '+', so one is dropped first; a lone "+" leaves nothing
  // and is reported as not a number.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars for double also reads "inf" and "nan", which the isfinite test turns away.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      !std::isfinite(value)) {
    problem = what + " '" + std::string(text) + "' is not a number";
    return std::nullopt;
  }
  if (value < min || value > max) {
    problem = what + " " + std::string(text) + " lies outside " + format(min) + " ... " + format(max);
    return std::nullopt;
  }
  // Catches fractions where whole numbers are required, e.g. pixel_size=512.5.
  if (whole && value != std::floor(value)) {
    problem = what + " " + std::string(text) + " is not a whole number";
    return std::nullopt;
  }
  return value;
}

// Binds the file's path and the warning sink so that helpers need pass only a line and a message;
// it holds both by reference, so it must not outlive them.
class Reader {
 public:
  Reader(const std::string& path, Warnings& warnings) : path_(path), warnings_(warnings) {}
  void warn(int line, const std::string& what) const { warnings_.add(path_, line, what); }

 private:
  const std::string& path_;
  Warnings& warnings_;
};

// A gauge line's fields after the name: x, y, w, h and the parameters. A
// field that is missing or bad is taken as absent (x and y as 0), with a
// warning naming it.
void read_placement(const Reader& reader, int line, const std::string& key,
                    const std::vector<std::string_view>& fields, PanelGaugeLine& gauge) {
  // An index past the last field reads as empty, the same as an empty field between commas.
  const auto field = [&](std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
  };
  // When both x and y are missing, one warning covers them and the position stays 0,0.
  if (field(1).empty() && field(2).empty()) {
    reader.warn(line, key + ": no x and y; the gauge is placed at 0,0");
  } else {
    // Each tuple is field index, field name and the member to fill; a missing or bad value leaves
    // that member at its default 0.
    for (const auto& [index, what, at] : {std::tuple{1u, "x", &gauge.x}, std::tuple{2u, "y", &gauge.y}}) {
      std::string problem;
      if (field(index).empty())
        reader.warn(line, key + ": no " + what + "; the gauge is placed at " + what + " 0");
      else if (const auto value =
                   parse_number(field(index), what, -kLargestCoordinate, kLargestCoordinate, false, problem))
        *at = *value;
      else
        reader.warn(line, key + ": " + problem + "; the gauge is placed at " + what + " 0");
    }
  }
  // An empty width or height field means none, as in "x, y, , , parameters".
  for (const auto& [index, what, at] :
       {std::tuple{3u, "width", &gauge.width}, std::tuple{4u, "height", &gauge.height}}) {
    // An empty field leaves the optional unset, meaning the gauge's own size.
    if (field(index).empty()) continue;
    std::string problem;
    // The lower bound is 0, so zero, meaning a gauge that draws nothing, is accepted and negative
    // sizes are not.
    if (const auto value = parse_number(field(index), what, 0, kLargestCoordinate, false, problem))
      *at = *value;
    else
      reader.warn(line, key + ": " + problem + "; the gauge keeps its own " + what);
  }
  // Because the split stops at six parts, fields[5] keeps every comma after the height.
  if (fields.size() > 5) gauge.parameters = std::string(fields[5]);
}

// gaugeNN=Module!Gauge, x, y[, w[, h[, parameters]]]; nothing when the line
// names no gauge.
std::optional<PanelGaugeLine> gauge_line(const Reader& reader, int line, const std::string& key, int number,
                                         std::string_view value) {
  // split always returns at least one part, so fields[0] exists even for an empty value.
  const std::vector<std::string_view> fields = split(value, ',', 6);
  // The first '!' divides the names, so "a!b!c" gives module "a" and gauge "b!c".
  const std::size_t bang = fields[0].find('!');
  std::string problem;
  if (bang == std::string_view::npos)
    problem = "expected Module!Gauge, found '" + std::string(fields[0]) + "'";
  else if (trim(fields[0].substr(0, bang)).empty())
    problem = "the module name before '!' is empty";
  else if (trim(fields[0].substr(bang + 1)).empty())
    problem = "the gauge name after '!' is empty";
  if (!problem.empty()) {
    reader.warn(line, key + ": " + problem + "; skipped");
    return std::nullopt;
  }
  PanelGaugeLine gauge;
  gauge.line = line;
  gauge.number = number;
  // The halves are trimmed again because the split trimmed only the ends of the whole field.
  gauge.module = std::string(trim(fields[0].substr(0, bang)));
  gauge.gauge = std::string(trim(fields[0].substr(bang + 1)));
  read_placement(reader, line, key, fields, gauge);
  return gauge;
}

// htmlgaugeNN=FILE, x, y[, w[, h[, parameters]]]
PanelGaugeLine html_gauge_line(const Reader& reader, int line, const std::string& key, int number,
                               std::string_view value) {
  const std::vector<std::string_view> fields = split(value, ',', 6);
  PanelGaugeLine gauge;
  gauge.line = line;
  gauge.number = number;
  // The HTML file is stored as written, even when empty, and module stays empty.
  gauge.gauge = std::string(fields[0]);
  read_placement(reader, line, key, fields, gauge);
  return gauge;
}

// One key of a window section. Returns false when the key is unknown; a
// value that cannot mean anything is skipped with a warning.
bool window_key(const Reader& reader, PanelWindow& window, int line, const std::string& written,
                const std::string& key, std::string_view value) {
  // Set by the numbers helper or the visible check; when non-empty at the end, the key is warned
  // about and not recorded.
  std::string problem;
  // The comma-separated numbers of `form` ("width[,height]": one or two),
  // each within min ... max; none when the value is not that.
  const auto numbers = [&](const std::string& form, std::size_t least,
                           std::initializer_list<const char*> names, double min, double max, bool whole) {
    std::vector<double> out;
    const std::vector<std::string_view> parts = split(value, ',');
    // The count must lie between least and the number of names: size_mm=1,2,3 and
    // background_color=1,2 both fail here.
    if (parts.size() < least || parts.size() > names.size()) {
      problem = "expected " + form + ", found '" + std::string(value) + "'";
      return out;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto number = parse_number(parts[i], names.begin()[i], min, max, whole, problem);
      // One bad part voids the whole value, not just that part.
      if (!number) return std::vector<double>();
      out.push_back(*number);
    }
    return out;
  };
  if (key == "file" || key == "file_1024") {
    // file= wins over file_1024=, whichever comes first.
    if (!value.empty() && (window.file.empty() || key == "file")) {
      window.file = std::string(value);
      window.file_line = line;
    }
  } else if (key == "file_night" || key == "file_1024_night") {
    if (!value.empty() && (window.night_file.empty() || key == "file_night")) {
      window.night_file = std::string(value);
      window.night_file_line = line;
    }
  } else if (key == "size_mm") {
    const std::vector<double> size =
        numbers("width[,height]", 1, {"width", "height"}, 0, kLargestCoordinate, false);
    if (!size.empty()) {
      window.width_mm = size[0];
      // With one value the height stays unset.
      if (size.size() == 2) window.height_mm = size[1];
    }
  } else if (key == "pixel_size") {
    // One value is a square texture.
    const std::vector<double> size =
        numbers("width[,height]", 1, {"width", "height"}, 0, kLargestTexture, true);
    if (!size.empty()) {
      window.pixel_width = static_cast<int>(size[0]);
      // With one value back() is the width again, so pixel_size=512 gives 512 by 512.
      window.pixel_height = static_cast<int>(size.back());
    }
  } else if (key == "visible") {
    // Only the exact text "0" or "1" is taken; "01" or "true" is refused.
    if (value == "0" || value == "1")
      window.visible = value == "1";
    else
      problem = "expected 0 or 1, found '" + std::string(value) + "'";
  } else if (key == "ident") {
    window.ident = std::string(value);
  } else if (key == "background_color") {
    const std::vector<double> channels = numbers("red,green,blue", 3, {"red", "green", "blue"}, 0, 255, true);
    // Packs red into the low byte: 255,0,0 gives 0x0000FF and 0,0,255 gives 0xFF0000.
    if (!channels.empty())
      window.background_colour = static_cast<unsigned>(channels[0]) |
                                 static_cast<unsigned>(channels[1]) << 8 |
                                 static_cast<unsigned>(channels[2]) << 16;
  } else if (key == "texture") {
    // texture is known only in [VCockpitNN]; in a [WindowNN] it is an unknown key.
    if (window.kind != PanelKind::VirtualCockpit) return false;
  } else if (std::find(kReportedKeys.begin(), kReportedKeys.end(), key) == kReportedKeys.end()) {
    return false;
  }
  // A key with a bad value is not added to keys, so key_line returns 0 for it.
  if (!problem.empty())
    reader.warn(line, written + " in [" + window.name + "]: " + problem + "; skipped");
  else
    window.keys.push_back({line, key, std::string(value)});
  return true;
}

// A [Window Titles] entry, held until every window section has been read so that titles may come
// before their windows.
struct Title {
  int line;
  int number;
  std::string key;  // as written
  std::string text;
};

// Two windows with one ident: --window takes the first in section order.
void warn_shared_idents(const Reader& reader, const PanelConfig& config) {
  // Each window with an ident is compared with every window before it, so only the later of a pair
  // gets the warning.
  for (auto window = config.windows.begin(); window != config.windows.end(); ++window) {
    if (window->ident.empty()) continue;
    const auto first = std::find_if(config.windows.begin(), window, [&](const PanelWindow& earlier) {
      return same_without_case(earlier.ident, window->ident);
    });
    // The warning stands on the later window's ident line and names the earlier window's.
    if (first != window)
      reader.warn(key_line(*window, "ident"), "ident '" + window->ident + "' of [" + window->name +
                                                  "] is also that of [" + first->name + "] (line " +
                                                  std::to_string(key_line(*first, "ident")) +
                                                  "); choosing by it takes [" + first->name + "]");
  }
}

}  // namespace

// Duplicate keys are skipped while parsing, so at most one entry has any given name.
int key_line(const PanelWindow& window, const std::string& name) {
  const auto found = std::find_if(window.keys.begin(), window.keys.end(),
                                  [&](const PanelKey& key) { return key.name == name; });
  return found == window.keys.end() ? 0 : found->line;
}

// One pass reads every line and updates the section state; titles, sorting, ident checks and the
// HTML summary follow once the input is exhausted.
PanelConfig parse_panel_config(std::istream& in, const std::string& path, Warnings& warnings) {
  const Reader reader(path, warnings);
  PanelConfig config;
  config.path = path;
  std::vector<Title> titles;
  // Lower-case keys make [WINDOW00] a repeat of [Window00].
  std::map<std::string, int> sections;  // lower-case name -> line
  // Cleared at each header, so the same key may appear once in each section.
  std::map<std::string, int> keys;      // of the current section: lower-case key -> line
  enum class Section { None, Titles, Window, Other, Skipped } section = Section::None;
  std::string section_name;
  // Counted so that one summary warning can cover every HTML gauge in the file.
  int html_gauges = 0;
  std::pair<int, std::string> first_html;  // line, key as written
  std::string text;
  // The count includes blank and comment lines, so reported numbers match the file's own lines.
  for (int line = 1;; ++line) {
    try {
      // A LineTooLong from the reader is rethrown as a HostError that names the path and the line.
      if (!read_text_line(in, text)) break;
    } catch (const LineTooLong& error) {
      throw HostError(path + ":" + std::to_string(line) + ": " + error.what());
    }
    std::string_view raw = text;
    // A UTF-8 byte-order mark is accepted only at the start of the first line.
    if (line == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    const std::string_view content = content_of(raw);
    if (content.empty()) continue;
    if (content.front() == '[') {
      std::size_t close = content.find(']');
      // Without ']' the rest of the line becomes the name, with a warning.
      if (close == std::string_view::npos) {
        close = content.size();
        reader.warn(line, "the section header '" + std::string(content) + "' lacks its ']'; read as [" +
                              std::string(trim(content.substr(1))) + "]");
      } else if (close + 1 != content.size()) {
        reader.warn(line, "text after the section header is ignored: '" +
                              std::string(trim(content.substr(close + 1))) + "'");
      }
      // Trimming makes "[ Window00 ]" name Window00.
      section_name = std::string(trim(content.substr(1, close - 1)));
      const std::string name = lower(section_name);
      keys.clear();
      // The repeat is skipped whole, keys included; the first section of that name stands.
      if (const auto [at, fresh] = sections.emplace(name, line); !fresh) {
        reader.warn(line, "section [" + section_name + "] is given again (first on line " +
                              std::to_string(at->second) + "); its lines are skipped");
        section = Section::Skipped;
        continue;
      }
      // Only one of these can match, since a lower-case name cannot start with both "window" and
      // "vcockpit".
      const std::optional<int> window_number = numbered(name, "window");
      const std::optional<int> cockpit_number = numbered(name, "vcockpit");
      if (window_number || cockpit_number) {
        section = Section::Window;
        PanelWindow window;
        window.line = line;
        window.name = section_name;
        window.kind = window_number ? PanelKind::Window : PanelKind::VirtualCockpit;
        window.number = window_number ? *window_number : *cockpit_number;
        config.windows.push_back(std::move(window));
      } else if (name == "window titles" || known_other_section(name)) {
        section = name == "window titles" ? Section::Titles : Section::Other;
        // [Window Titles] is also recorded among the sections so that its keys can be listed.
        config.sections.push_back({line, section_name, {}});
      } else {
        // An unknown section's lines are dropped silently after this one warning.
        reader.warn(line, "section [" + section_name + "] is not used by the host; skipped");
        section = Section::Skipped;
      }
      continue;
    }
    if (section == Section::Skipped) continue;
    const std::size_t equals = content.find('=');
    // The key is everything before the first '=', and the value everything after it, so values may
    // contain '='.
    const std::string written(trim(content.substr(0, equals == std::string_view::npos ? 0 : equals)));
    const std::string key = lower(written);
    const std::string_view value = trim(content.substr(equals == std::string_view::npos ? 0 : equals + 1));
    // In these sections a line without '=' or with an empty key is dropped without a warning.
    if (section == Section::Other) {
      // Read quietly: nothing here changes the panel.
      if (equals != std::string_view::npos && !key.empty())
        config.sections.back().keys.push_back({line, key, std::string(value)});
      continue;
    }
    if (equals == std::string_view::npos) {
      reader.warn(line, "expected KEY=VALUE, found '" + std::string(content) + "'; skipped");
      continue;
    }
    if (key.empty()) {
      reader.warn(line, "the key before '=' is empty; skipped");
      continue;
    }
    // Keys above the first header belong to no section.
    if (section == Section::None) {
      reader.warn(line, "'" + written + "' stands before any section; skipped");
      continue;
    }
    // A repeated key, including one differing only in case, is dropped in favour of the first.
    if (const auto [at, fresh] = keys.emplace(key, line); !fresh) {
      reader.warn(line, "'" + written + "' is given again in [" + section_name + "] (first on line " +
                            std::to_string(at->second) + "); the first is kept");
      continue;
    }
    if (section == Section::Titles) {
      // View keys (VIEW_FORWARD_DIR, ...) stand here too and change nothing.
      if (const std::optional<int> number = numbered(key, "window"))
        titles.push_back({line, *number, written, std::string(value)});
      else if (key.rfind("view_", 0) != 0)
        reader.warn(line, "'" + written + "' in [" + section_name + "] is not a WindowNN title; skipped");
      // Every key of this section is kept for listing, even one just warned about.
      config.sections.back().keys.push_back({line, key, std::string(value)});
      continue;
    }
    // The section is a window section here, so back() is the window whose header was read last.
    PanelWindow& window = config.windows.back();
    if (const std::optional<int> number = numbered(key, "gauge")) {
      if (std::optional<PanelGaugeLine> gauge = gauge_line(reader, line, written, *number, value))
        window.gauges.push_back(std::move(*gauge));
    } else if (const std::optional<int> html = numbered(key, "htmlgauge")) {
      window.html_gauges.push_back(html_gauge_line(reader, line, written, *html, value));
      // The post-increment means only the first HTML gauge line is remembered.
      if (html_gauges++ == 0) first_html = {line, written};
    } else if (!window_key(reader, window, line, written, key, value)) {
      reader.warn(line, "unknown key '" + written + "' in [" + section_name + "]; skipped");
    }
  }
  // A file whose sections are all of other kinds is still an error.
  if (config.windows.empty()) throw HostError(path + ": no [WindowNN] or [VCockpitNN] section");

  // Titles match [WindowNN] sections by number only, never [VCockpitNN]; if [Window1] and
  // [Window01] both exist, the first in the file gets the title.
  for (const Title& title : titles) {
    const auto found =
        std::find_if(config.windows.begin(), config.windows.end(), [&](const PanelWindow& window) {
          return window.kind == PanelKind::Window && window.number == title.number;
        });
    if (found == config.windows.end())
      reader.warn(title.line, "title '" + title.key + "' names no [" + title.key + "] section; skipped");
    else
      found->title = title.text;
  }
  // Stable sorting keeps file order for equal numbers, e.g. gauge1 and gauge01.
  const auto by_number = [](const PanelGaugeLine& a, const PanelGaugeLine& b) { return a.number < b.number; };
  for (PanelWindow& window : config.windows) {
    std::stable_sort(window.gauges.begin(), window.gauges.end(), by_number);
    std::stable_sort(window.html_gauges.begin(), window.html_gauges.end(), by_number);
  }
  // Window sorts before VirtualCockpit by enum order, then each kind by number.
  std::stable_sort(config.windows.begin(), config.windows.end(),
                   [](const PanelWindow& a, const PanelWindow& b) {
                     return std::pair(a.kind, a.number) < std::pair(b.kind, b.number);
                   });
  // Runs after the sort, so "first" is the first match in the order choose_windows searches the
  // windows.
  warn_shared_idents(reader, config);
  // One warning for all HTML gauges, placed on the line of the first.
  if (html_gauges > 0)
    reader.warn(first_html.first, first_html.second +
                                      ": this host cannot run HTML gauges; they are listed and drawn as "
                                      "placeholders (" +
                                      std::to_string(html_gauges) + " in this file)");
  return config;
}

PanelConfig read_panel_config(const std::string& path, Warnings& warnings) {
  std::ifstream file = open_input_file(path);
  return parse_panel_config(file, path, warnings);
}

PanelConfig parse_panel_config(std::istream& in, const std::string& path) {
  // The sink lives only for this call.
  Warnings strict(true);
  return parse_panel_config(in, path, strict);
}

PanelConfig read_panel_config(const std::string& path) {
  Warnings strict(true);
  return read_panel_config(path, strict);
}

}  // namespace panel_host
