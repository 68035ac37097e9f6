// Gauges of the built modules, driven in the tests' own host.
#pragma once

#include <cstdint>
#include <string>

#include "launch/session_source.h"
#include "render/panel_view.h"
#include "runtime/host.h"

namespace render_tests {

std::string module_path(const std::string& module);

// One instance of a gauge in a host of its own.
class GaugeOnHost {
 public:
  GaugeOnHost(const std::string& module, const std::string& gauge);
  panel_host::Host host;
  panel_host::LoadedModule& module;
  panel_host::GaugeInstance& instance;

  void set(std::uint32_t variable, double value) { host.variables().set(variable, value); }
  void update(int passes = 1) {
    for (int i = 0; i < passes; ++i) instance.update();
  }
  const panel_host::ElementState& element(std::size_t index) const { return instance.elements().at(index); }
};

// A session opened as `render` opens it, with its view.
struct ViewedSession {
  ViewedSession(const std::string& module_path, const std::string& gauge, double scale);
  ViewedSession(const std::string& panel_path, double scale,
                std::size_t pixel_bytes = panel_host::PixelBudget::kDefaultBytes);
  std::unique_ptr<panel_host::OpenedSession> opened;
  panel_host::Session& session;
  panel_host::PanelView view;
  panel_host::Host& host() { return opened->host; }
  // One frame, painted.
  void frame() {
    session.run_frame();
    view.paint();
  }
};

}  // namespace render_tests
