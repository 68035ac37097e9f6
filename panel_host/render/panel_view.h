// A session's panel as the host shows it: the window's background and the
// session's gauges laid out in device pixels, painted into one frame. The
// leading still elements of the gauges (their faces) are kept in a base
// picture with the window's background and drawn again only when their look
// changes; each frame starts as a copy of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_surfaces.h"
#include "cairo_handles.h"
#include "core/host.h"
#include "fonts.h"
#include "gauge_painter.h"
#include "pixel_budget.h"
#include "session/session.h"

namespace panel_host {

// Frames larger than this on a side are refused.
inline constexpr int kLargestFrameSide = 16384;

class PanelView {
 public:
  // A panel session's window, with its background (relative to the
  // panel.cfg's folder); a gauge session's gauge on its own, at its root
  // bitmap's size, on a transparent frame. Throws HostError "panel.cfg:LINE: ...".
  // Every picture it makes is charged to one budget of `pixel_bytes`.
  PanelView(Session& session, double scale, std::size_t pixel_bytes = PixelBudget::kDefaultBytes);
  ~PanelView();
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;

  Session& session() const { return session_; }
  Host& host() const { return session_.host(); }
  // The gauges drawn: the session's panel slots that hold an instance.
  std::size_t gauge_count() const { return gauges_.size(); }
  GaugeInstance& instance(std::size_t index) const { return gauges_.at(index).painter->instance(); }
  const GaugeView& view(std::size_t index) const { return gauges_.at(index).view; }
  int width() const { return width_; }
  int height() const { return height_; }
  const PixelBudget& budget() const { return budget_; }

  // Paints the frame from the gauges' present state and returns it.
  cairo_surface_t* paint();
  cairo_surface_t* frame() const { return frame_.get(); }
  // Writes the last painted frame; throws HostError naming the file.
  void write_png(const std::string& path) const;

 private:
  struct Gauge {
    std::unique_ptr<GaugePainter> painter;
    GaugeView view;
    bool in_base = false;
    std::vector<std::int64_t> looks;  // the still prefix as the base shows it
    std::vector<std::int64_t> now;    // as it looks now
  };
  void lay_out();  // the gauges of the session's slots, again after a reload
  void add_gauge(GaugeInstance& instance, const GaugeBox& box);
  void make_frames(const std::string& where);
  bool base_is_stale();
  void paint_base();

  Host& host_;
  PixelBudget budget_;  // made before and freed after every picture below, all charged to it
  Session& session_;
  double scale_;
  std::uint64_t layout_version_ = 0;
  BitmapSurfaces bitmaps_;
  FontLibrary fonts_;
  std::vector<Gauge> gauges_;
  int width_ = 0, height_ = 0;
  Surface background_;  // stretched to the frame, or none
  Surface dark_background_;
  std::optional<std::uint32_t> background_colour_;  // 0x00BBGGRR; none: transparent
  Surface base_;
  Surface frame_;
  PixmanImage frame_image_;
  Context base_context_;
  bool base_painted_ = false;
  bool base_night_ = false;
};

}  // namespace panel_host
