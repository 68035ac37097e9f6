// A panel window as the host shows it: its gauges created in the host, laid
// out in device pixels, updated and drawn together into one frame. The
// leading still elements of the gauges (their faces) are kept in a base
// picture with the window's background. The frame is kept between paints:
// a paint restores from the base and composes again only where an element's
// picture or placement changed, and says which rectangles those were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_surfaces.h"
#include "cairo_handles.h"
#include "core/host.h"
#include "core/panel_config.h"
#include "fonts.h"
#include "gauge_painter.h"

namespace panel_host {

// Frames larger than this on a side are refused.
inline constexpr int kLargestFrameSide = 16384;

class PanelView {
 public:
  // The first visible window of `config`; modules are looked for beside the
  // panel.cfg, then in `gauges_directory`. Throws HostError "panel.cfg:LINE: ...".
  PanelView(Host& host, const PanelConfig& config, const std::string& gauges_directory, double scale);
  // One gauge on its own, at its root bitmap's size, on a transparent frame.
  PanelView(Host& host, const std::string& module_path, const std::string& gauge, double scale);
  ~PanelView();
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;

  Host& host() const { return host_; }
  std::size_t gauge_count() const { return gauges_.size(); }
  GaugeInstance& instance(std::size_t index) const { return gauges_.at(index).painter->instance(); }
  const GaugeView& view(std::size_t index) const { return gauges_.at(index).view; }
  int width() const { return width_; }
  int height() const { return height_; }

  void update();  // one update pass of every gauge, in panel order
  void draw();    // one draw step of every gauge
  // Paints the frame from the gauges' present state and returns it.
  cairo_surface_t* paint();
  cairo_surface_t* frame() const { return frames_.frame.get(); }
  // The rectangles of the frame that the last paint changed (all of it on
  // the first paint); an unchanged panel gives none.
  const std::vector<DeviceRect>& damaged() const { return frames_.damaged; }
  // The frame painted from nothing, with pictures of its own; this view's
  // pictures and frame stay as they are. What paint() must equal.
  Surface paint_afresh();
  // Writes the last painted frame as PNG to `path` ("-": standard output);
  // throws HostError naming the file. A missing folder is not made.
  void write_png(const std::string& path) const;

 private:
  struct Gauge {
    std::unique_ptr<GaugePainter> painter;
    GaugeView view;
    bool in_base = false;  // its still prefix is drawn in the base
  };
  // The pictures a paint keeps: the base and the frame.
  struct Frames {
    Surface base;
    Surface frame;
    PixmanImage base_image;
    PixmanImage frame_image;
    Context base_context;
    bool painted = false;
    bool night = false;
    std::vector<DeviceRect> damaged;
  };
  void add_gauge(GaugeInstance& instance, double x, double y, std::optional<double> width,
                 std::optional<double> height, double scale);
  Frames make_frames() const;
  void paint_base(pixman_region32_t* region);

  Host& host_;
  BitmapSurfaces bitmaps_;
  FontLibrary fonts_;
  std::vector<Gauge> gauges_;
  int width_ = 0, height_ = 0;
  Surface background_;  // stretched to the frame, or none
  Surface dark_background_;
  std::optional<std::uint32_t> background_colour_;  // 0x00BBGGRR; none: transparent
  Frames frames_;
};

}  // namespace panel_host
