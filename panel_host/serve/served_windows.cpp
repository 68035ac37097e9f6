/*
 * Looks up served windows by name, describes the list for errors and for the API's JSON, and
 * builds each window's screen page path. find tries every window's section name before any title,
 * and every title before any ident. So a section name wins over an earlier window's matching
 * title.
 */
#include "served_windows.h"

#include "common/names.h"

namespace panel_host {

std::optional<std::size_t> ServedWindows::find(std::string_view name) const {
  // Fields are compared in this order across the whole list, and empty fields never match.
  for (const auto field : {&ServedWindow::name, &ServedWindow::title, &ServedWindow::ident})
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!(list[i].*field).empty() && same_without_case(list[i].*field, name)) return i;
  return std::nullopt;
}

std::string ServedWindows::unknown(std::string_view name) const {
  std::string there;
  // Names are joined with ", " in list order.
  for (const ServedWindow& window : list) there += (there.empty() ? "" : ", ") + window.name;
  return "no window named '" + std::string(name) + "' is served (there are: " + there + ")";
}

std::string screen_path(const ServedWindow& window) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string path = "/screen/";
  // Letters, digits and "-_.~" pass unchanged. Every other byte, each byte of a multibyte
  // character included, becomes %XX in upper-case hex. Example: "Window 00" gives
  // "/screen/Window%2000".
  for (const char c : window.name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      path += c;
    } else {
      path += '%';
      path += kHex[byte >> 4];
      path += kHex[byte & 15];
    }
  }
  return path;
}

Json windows_json(const ServedWindows& windows, bool read_only) {
  Json list = Json::array();
  for (const ServedWindow& window : windows.list)
    list.push_back({{"name", window.name},
                    {"title", window.title},
                    {"ident", window.ident},
                    {"kind", window.kind},
                    {"visible", window.visible},
                    {"size", {window.width, window.height}},
                    {"screen", screen_path(window)}});
  return {{"windows", list},
          {"first", windows.list.empty() ? Json(nullptr) : Json(windows.list[windows.first].name)},
          {"read_only", read_only}};
}

}  // namespace panel_host
