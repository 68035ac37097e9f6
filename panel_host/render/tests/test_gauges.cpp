#include "test_gauges.h"

#include <gtest/gtest.h>

#include <iostream>

#include "render/fonts.h"

namespace render_tests {

std::string module_path(const std::string& module) {
  return std::string(GAUGES_DIR) + "/" + module + ".gau";
}

GaugeOnHost::GaugeOnHost(const std::string& module_name, const std::string& gauge)
    : module(host.load(module_path(module_name))), instance(host.create(module, module.gauge(gauge))) {}

}  // namespace render_tests

namespace {

// Cairo and fontconfig keep their font caches for the process; the tests
// hand them back at the end so that leak checks see only the host.
class FontCaches : public testing::Environment {
 public:
  void TearDown() override { panel_host::release_font_caches(); }
};

const testing::Environment* const kFontCaches = testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace

namespace render_tests {
namespace {

std::unique_ptr<panel_host::OpenedSession> open(const std::string& source, const std::string& gauge) {
  panel_host::SourceOptions options;
  options.source = source;
  options.gauge = gauge;
  options.gauge_folders = {GAUGES_DIR};
  return panel_host::open_session(options, std::cerr);
}

}  // namespace

ViewedSession::ViewedSession(const std::string& module_path, const std::string& gauge, double scale)
    : opened(open(module_path, gauge)), session(*opened->session), view(session, scale) {}

ViewedSession::ViewedSession(const std::string& panel_path, double scale, std::size_t pixel_bytes)
    : opened(open(panel_path, "")), session(*opened->session), view(session, scale, pixel_bytes) {}

}  // namespace render_tests
