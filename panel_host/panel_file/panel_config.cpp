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
#include "common/text_lines.h"
#include "platform/input_files.h"

namespace panel_host {
namespace {

constexpr double kLargestCoordinate = 100000.0;
constexpr double kLargestTexture = 16384.0;

// Keys kept as written and reported; they change nothing in the picture.
constexpr std::array kReportedKeys = {
    "position", "window_size_ratio", "window_pos", "window_size",      "zorder",     "nomenu", "type",
    "alpha",    "sizeable",          "child_3d",   "render_3d_window", "no_luminous"};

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
  if (lowered.size() <= word.size() || lowered.substr(0, word.size()) != word) return std::nullopt;
  const std::string_view digits = lowered.substr(word.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
    return std::nullopt;
  return number;
}

// The line without its comment (from the first // or ;) and surrounding blanks.
std::string_view content_of(std::string_view text) {
  const std::size_t comment = std::min(text.find("//"), text.find(';'));
  if (comment != std::string_view::npos) text = text.substr(0, comment);
  return trim(text);
}

// Splits at `separator` into at most `most` trimmed parts; the last part keeps
// any further separators.
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t most = SIZE_MAX) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = parts.size() + 1 == most ? std::string_view::npos : text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string format(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

class Reader {
 public:
  Reader(const std::string& path, Warnings& warnings) : path_(path), warnings_(warnings) {}

  [[noreturn]] void fail(int line, const std::string& what) const {
    throw HostError(path_ + ":" + std::to_string(line) + ": " + what);
  }
  void warn(int line, const std::string& what) const { warnings_.add(path_, line, what); }

  double number(int line, std::string_view text, const std::string& what, double min, double max) const {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value))
      fail(line, what + " '" + std::string(text) + "' is not a number");
    if (value < min || value > max)
      fail(line, what + " " + std::string(text) + " lies outside " + format(min) + " ... " + format(max));
    return value;
  }

  int whole_number(int line, std::string_view text, const std::string& what, double min, double max) const {
    const double value = number(line, text, what, min, max);
    if (value != std::floor(value)) fail(line, what + " " + std::string(text) + " is not a whole number");
    return static_cast<int>(value);
  }

 private:
  const std::string& path_;
  Warnings& warnings_;
};

PanelGaugeLine gauge_line(const Reader& reader, int line, int number, std::string_view value) {
  static const char* const kForm = "expected Module!Gauge, x, y[, w[, h[, parameters]]]";
  const std::vector<std::string_view> fields = split(value, ',', 6);
  if (fields.size() < 3) reader.fail(line, kForm);
  const std::size_t bang = fields[0].find('!');
  if (bang == std::string_view::npos)
    reader.fail(line, "expected Module!Gauge, found '" + std::string(fields[0]) + "'");
  PanelGaugeLine gauge;
  gauge.line = line;
  gauge.number = number;
  gauge.module = std::string(trim(fields[0].substr(0, bang)));
  gauge.gauge = std::string(trim(fields[0].substr(bang + 1)));
  if (gauge.module.empty()) reader.fail(line, "the module name before '!' is empty");
  if (gauge.gauge.empty()) reader.fail(line, "the gauge name after '!' is empty");
  gauge.x = reader.number(line, fields[1], "x", -kLargestCoordinate, kLargestCoordinate);
  gauge.y = reader.number(line, fields[2], "y", -kLargestCoordinate, kLargestCoordinate);
  // An empty width or height field means none, as in "x, y, , , parameters".
  if (fields.size() > 3 && !fields[3].empty())
    gauge.width = reader.number(line, fields[3], "width", 1e-3, kLargestCoordinate);
  if (fields.size() > 4 && !fields[4].empty())
    gauge.height = reader.number(line, fields[4], "height", 1e-3, kLargestCoordinate);
  if (fields.size() > 5) gauge.parameters = std::string(fields[5]);
  return gauge;
}

// Reads one key of a window section; returns false when the key is unknown.
bool window_key(const Reader& reader, PanelWindow& window, int line, const std::string& key,
                std::string_view value) {
  if (key == "file" || key == "file_1024") {
    // file= wins over file_1024=, whichever comes first.
    if (!value.empty() && (window.file.empty() || key == "file")) {
      window.file = std::string(value);
      window.file_line = line;
    }
  } else if (key == "size_mm") {
    const std::vector<std::string_view> parts = split(value, ',');
    if (parts.size() > 2) reader.fail(line, "expected size_mm=width[,height]");
    window.width_mm = reader.number(line, parts[0], "width", 1.0, kLargestCoordinate);
    if (parts.size() == 2)
      window.height_mm = reader.number(line, parts[1], "height", 1.0, kLargestCoordinate);
  } else if (key == "pixel_size") {
    const std::vector<std::string_view> parts = split(value, ',');
    if (parts.size() != 2) reader.fail(line, "expected pixel_size=width,height");
    window.pixel_width = reader.whole_number(line, parts[0], "width", 1, kLargestTexture);
    window.pixel_height = reader.whole_number(line, parts[1], "height", 1, kLargestTexture);
  } else if (key == "visible") {
    if (value != "0" && value != "1") reader.fail(line, "expected visible=0 or visible=1");
    window.visible = value == "1";
  } else if (key == "ident") {
    window.ident = std::string(value);
  } else if (key == "background_color") {
    const std::vector<std::string_view> parts = split(value, ',');
    if (parts.size() != 3) reader.fail(line, "expected background_color=red,green,blue");
    unsigned colour = 0;
    for (std::size_t i = 0; i < 3; ++i)
      colour |= static_cast<unsigned>(reader.whole_number(line, parts[i], "colour", 0, 255)) << (8 * i);
    window.background_colour = colour;
  } else if (key == "texture") {
    if (window.kind != PanelKind::VirtualCockpit) return false;
  } else if (std::find(kReportedKeys.begin(), kReportedKeys.end(), key) == kReportedKeys.end()) {
    return false;
  }
  window.keys.push_back({line, key, std::string(value)});
  return true;
}

struct Title {
  int line;
  int number;
  std::string key;
  std::string text;
};

}  // namespace

PanelConfig parse_panel_config(std::istream& in, const std::string& path, Warnings& warnings) {
  const Reader reader(path, warnings);
  PanelConfig config;
  config.path = path;
  std::vector<Title> titles;
  std::map<std::string, int> sections;  // lower-case name -> line
  std::map<std::string, int> keys;      // of the current section: lower-case key -> line
  enum class Section { None, Titles, Window, Skipped } section = Section::None;
  std::string section_name;
  std::string text;
  for (int line = 1;; ++line) {
    try {
      if (!read_text_line(in, text)) break;
    } catch (const LineTooLong& error) {
      throw HostError(path + ":" + std::to_string(line) + ": " + error.what());
    }
    std::string_view raw = text;
    if (line == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    const std::string_view content = content_of(raw);
    if (content.empty()) continue;
    if (content.front() == '[') {
      const std::size_t close = content.find(']');
      if (close == std::string_view::npos) reader.fail(line, "a section header ends with ']'");
      if (close + 1 != content.size())
        reader.warn(line, "text after the section header is ignored: '" +
                              std::string(trim(content.substr(close + 1))) + "'");
      section_name = std::string(trim(content.substr(1, close - 1)));
      const std::string name = lower(section_name);
      keys.clear();
      if (const auto [at, fresh] = sections.emplace(name, line); !fresh) {
        reader.warn(line, "section [" + section_name + "] is given again (first on line " +
                              std::to_string(at->second) + "); its lines are skipped");
        section = Section::Skipped;
        continue;
      }
      const std::optional<int> window_number = numbered(name, "window");
      const std::optional<int> cockpit_number = numbered(name, "vcockpit");
      if (name == "window titles") {
        section = Section::Titles;
      } else if (window_number || cockpit_number) {
        section = Section::Window;
        PanelWindow window;
        window.line = line;
        window.name = section_name;
        window.kind = window_number ? PanelKind::Window : PanelKind::VirtualCockpit;
        window.number = window_number ? *window_number : *cockpit_number;
        config.windows.push_back(std::move(window));
      } else {
        reader.warn(line, "section [" + section_name + "] is not used by the host; skipped");
        section = Section::Skipped;
      }
      continue;
    }
    if (section == Section::Skipped) continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      reader.warn(line, "expected KEY=VALUE, found '" + std::string(content) + "'; skipped");
      continue;
    }
    const std::string key = lower(trim(content.substr(0, equals)));
    const std::string_view value = trim(content.substr(equals + 1));
    if (key.empty()) {
      reader.warn(line, "the key before '=' is empty; skipped");
      continue;
    }
    if (section == Section::None) {
      reader.warn(line, "'" + key + "' stands before any section; skipped");
      continue;
    }
    if (const auto [at, fresh] = keys.emplace(key, line); !fresh) {
      reader.warn(line, "'" + key + "' is given again in [" + section_name + "] (first on line " +
                            std::to_string(at->second) + "); the first is kept");
      continue;
    }
    if (section == Section::Titles) {
      if (const std::optional<int> number = numbered(key, "window"))
        titles.push_back({line, *number, key, std::string(value)});
      else
        reader.warn(line, "'" + key + "' in [" + section_name + "] is not a WindowNN title; skipped");
      continue;
    }
    PanelWindow& window = config.windows.back();
    if (const std::optional<int> number = numbered(key, "gauge"))
      window.gauges.push_back(gauge_line(reader, line, *number, value));
    else if (!window_key(reader, window, line, key, value))
      reader.warn(line, "unknown key '" + key + "' in [" + section_name + "]; skipped");
  }
  if (config.windows.empty()) throw HostError(path + ": no [WindowNN] or [VCockpitNN] section");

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
  for (PanelWindow& window : config.windows) {
    std::stable_sort(window.gauges.begin(), window.gauges.end(),
                     [](const PanelGaugeLine& a, const PanelGaugeLine& b) { return a.number < b.number; });
    if (!window.width_mm && !window.pixel_width && window.file.empty())
      reader.warn(window.line,
                  "[" + window.name + "] has neither size_mm= nor a background bitmap; it cannot be drawn");
  }
  std::stable_sort(config.windows.begin(), config.windows.end(),
                   [](const PanelWindow& a, const PanelWindow& b) {
                     return std::pair(a.kind, a.number) < std::pair(b.kind, b.number);
                   });
  return config;
}

PanelConfig read_panel_config(const std::string& path, Warnings& warnings) {
  std::ifstream file = open_input_file(path);
  return parse_panel_config(file, path, warnings);
}

PanelConfig parse_panel_config(std::istream& in, const std::string& path) {
  Warnings strict(true);
  return parse_panel_config(in, path, strict);
}

PanelConfig read_panel_config(const std::string& path) {
  Warnings strict(true);
  return read_panel_config(path, strict);
}

}  // namespace panel_host
