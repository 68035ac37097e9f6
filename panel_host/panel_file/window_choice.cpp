#include "window_choice.h"

#include "common/host_error.h"
#include "common/names.h"
#include "panel_file/file_lookup.h"

namespace panel_host {
namespace {

// "Window00 "Main Panel" (ident MAIN_PANEL)" for the list of choices.
std::string described(const PanelWindow& window) {
  std::string text = window.name;
  if (!window.title.empty()) text += " \"" + window.title + "\"";
  if (!window.ident.empty()) text += " (ident " + window.ident + ")";
  if (!window.visible) text += " (hidden)";
  return text;
}

bool drawn_by_default(const PanelWindow& window) {
  return window.kind == PanelKind::Window && window.visible;
}

}  // namespace

std::vector<const PanelWindow*> choose_windows(const PanelConfig& config, const std::string& name) {
  std::vector<const PanelWindow*> chosen;
  if (name.empty() || name == "all") {
    for (const PanelWindow& window : config.windows)
      if (drawn_by_default(window)) {
        chosen.push_back(&window);
        if (name.empty()) break;
      }
    if (chosen.empty()) throw HostError(config.path + ": no visible window; choose one with --window");
    return chosen;
  }
  // The section name first, then the title, then the ident.
  for (const auto field : {&PanelWindow::name, &PanelWindow::title, &PanelWindow::ident})
    for (const PanelWindow& window : config.windows)
      if (!(window.*field).empty() && same_without_case(window.*field, name)) return {&window};
  std::string choices;
  for (const PanelWindow& window : config.windows)
    choices += (choices.empty() ? "" : ", ") + described(window);
  throw HostError(config.path + ": no window named '" + name + "' (there are: " + choices + ")");
}

}  // namespace panel_host
