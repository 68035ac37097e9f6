#include "window_choice.h"

#include <algorithm>

#include "common/host_error.h"
#include "common/names.h"

namespace panel_host {
namespace {

bool is_2d(const PanelWindow& window) {
  return window.kind == PanelKind::Window;
}

// Whether the window can be drawn; when it cannot, `warn` has a warning say
// why (none for a window of size zero, which is drawn by nobody).
bool drawable(const PanelWindow& window, const PanelConfig& config, const BackgroundSizes& backgrounds,
              Warnings* warn) {
  const WindowSize size = window_size(window, backgrounds);
  if (warn != nullptr && !size.drawable() && !size.zero)
    warn->add(config.path, size.problem_line, size.problem + "; it cannot be drawn");
  return size.drawable();
}

// Why the default is not the first visible 2D window.
std::string fallback_reason(const PanelConfig& config, const PanelWindow& chosen) {
  const auto count = [&](auto predicate) {
    return std::count_if(config.windows.begin(), config.windows.end(), predicate);
  };
  const auto visible_2d = count([](const PanelWindow& window) { return is_2d(window) && window.visible; });
  if (is_2d(chosen) && chosen.visible) return "the visible windows before it cannot be drawn";
  if (is_2d(chosen))
    return visible_2d == 0 ? "there is no visible 2D window" : "no visible 2D window can be drawn";
  if (count(is_2d) == 0) return "there is no 2D window";
  return "no 2D window can be drawn";
}

WindowChoice default_window(const PanelConfig& config, const BackgroundSizes& backgrounds,
                            Warnings& warnings) {
  // The windows in the order of preference.
  std::vector<const PanelWindow*> order;
  for (const auto tier : {+[](const PanelWindow& window) { return is_2d(window) && window.visible; },
                          +[](const PanelWindow& window) { return is_2d(window) && !window.visible; },
                          +[](const PanelWindow& window) { return !is_2d(window); }})
    for (const PanelWindow& window : config.windows)
      if (tier(window)) order.push_back(&window);
  const auto chosen = std::find_if(order.begin(), order.end(), [&](const PanelWindow* window) {
    return drawable(*window, config, backgrounds, nullptr);
  });
  // The windows passed over are named; when none can be drawn, the first is
  // run all the same, and drawing it says why it cannot be.
  if (chosen != order.end())
    for (auto passed = order.begin(); passed != chosen; ++passed)
      drawable(**passed, config, backgrounds, &warnings);
  WindowChoice choice;
  choice.windows = {chosen != order.end() ? *chosen : order.front()};
  if (choice.windows.front() != order.front() || !is_2d(*order.front()) || !order.front()->visible)
    choice.notes.push_back(config.path + ": the default window is " + described(*choice.windows.front()) +
                           ": " + fallback_reason(config, *choice.windows.front()));
  return choice;
}

}  // namespace

std::string described(const PanelWindow& window) {
  std::string text = window.name;
  if (!window.title.empty()) text += " \"" + window.title + "\"";
  if (!window.ident.empty()) text += " (ident " + window.ident + ")";
  if (!window.visible) text += " (hidden)";
  return text;
}

WindowChoice choose_windows(const PanelConfig& config, const std::string& name,
                            const BackgroundSizes& backgrounds, Warnings& warnings) {
  if (config.windows.empty()) throw HostError(config.path + ": no [WindowNN] or [VCockpitNN] section");
  if (name.empty()) return default_window(config, backgrounds, warnings);
  WindowChoice choice;
  if (name == "all") {
    choice.every = true;
    for (const PanelWindow& window : config.windows)
      if (drawable(window, config, backgrounds, &warnings)) choice.windows.push_back(&window);
    if (choice.windows.empty()) throw HostError(config.path + ": none of its windows can be drawn");
    return choice;
  }
  // The section name first, then the title, then the ident; of several
  // windows with one title or ident, the first.
  for (const auto field : {&PanelWindow::name, &PanelWindow::title, &PanelWindow::ident}) {
    std::vector<const PanelWindow*> matches;
    for (const PanelWindow& window : config.windows)
      if (!(window.*field).empty() && same_without_case(window.*field, name)) matches.push_back(&window);
    if (matches.empty()) continue;
    if (matches.size() > 1) {
      std::string named;
      for (const PanelWindow* window : matches)
        named += std::string(named.empty()              ? ""
                             : window == matches.back() ? " and "
                                                        : ", ") +
                 described(*window);
      choice.notes.push_back(config.path + ": --window " + name + " names " + named + "; " +
                             matches.front()->name + " is chosen");
    }
    choice.windows = {matches.front()};
    return choice;
  }
  std::string choices;
  for (const PanelWindow& window : config.windows)
    choices += (choices.empty() ? "" : ", ") + described(window);
  throw HostError(config.path + ": no window named '" + name + "' (there are: " + choices + ")");
}

}  // namespace panel_host
