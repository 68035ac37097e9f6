// A session's panel as the host shows it: the window's background and the
// session's gauges laid out in device pixels, painted into one frame. The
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
#include "common/warnings.h"
#include "fonts.h"
#include "frame_size.h"
#include "gauge_painter.h"
#include "pixel_budget.h"
#include "placeholder.h"
#include "runtime/host.h"
#include "session/session.h"

namespace panel_host {

class PanelView {
 public:
  // A panel session's window (its first, when it runs several), laid out as
  // lay_out_window does (a missing background goes to `warnings`), with a
  // placeholder where a slot has no instance and for each HTML gauge, and
  // nothing for a gauge of size zero; a gauge session's gauge on its own, at
  // its root bitmap's size, on a transparent frame. Throws HostError "panel.cfg:LINE: ...".
  // Every picture it makes is charged to one budget of `pixel_bytes`.
  PanelView(Session& session, double scale, Warnings& warnings,
            std::size_t pixel_bytes = PixelBudget::kDefaultBytes);
  // As above; a missing background is an error.
  PanelView(Session& session, double scale, std::size_t pixel_bytes = PixelBudget::kDefaultBytes);
  // One window of a panel session that runs several: that window's gauges
  // alone, laid out as above.
  PanelView(Session& session, const PanelWindow& window, double scale, Warnings& warnings,
            std::size_t pixel_bytes = PixelBudget::kDefaultBytes);
  ~PanelView();
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;

  Session& session() const { return session_; }
  // The panel window drawn; null for a gauge session's gauge.
  const PanelWindow* window() const { return window_; }
  Host& host() const { return session_.host(); }
  // The gauges drawn: the session's panel slots that hold an instance (of a
  // size other than zero).
  std::size_t gauge_count() const { return gauges_.size(); }
  // Where the slots without an instance are drawn as placeholders.
  std::size_t placeholder_count() const { return placeholders_.size(); }
  const GaugeView& placeholder(std::size_t index) const { return placeholders_.at(index).view; }
  // Where instance `number`'s placeholder is drawn, if it is one drawn here.
  std::optional<GaugeView> placeholder_of(int number) const;
  GaugeInstance& instance(std::size_t index) const { return gauges_.at(index).painter->instance(); }
  const GaugeView& view(std::size_t index) const { return gauges_.at(index).view; }
  int width() const { return width_; }
  int height() const { return height_; }
  const PixelBudget& budget() const { return budget_; }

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
    DamageBoxes damage_boxes, base_boxes;  // kept to spare their allocations
  };
  PanelView(Session& session, const PanelWindow* window, double scale, Warnings& warnings,
            std::size_t pixel_bytes);
  void lay_out();  // the gauges of the window's slots, again after a reload
  void add_gauge(GaugeInstance& instance, const GaugeBox& box);
  struct Unsized {
    GaugeBox box;
    PlaceholderLabel label;
    int instance;
  };
  void place_unsized(const std::vector<Unsized>& unsized);
  Surface stretched(cairo_surface_t* bitmap, const std::string& what);  // to the frame's size
  Frames make_frames();
  void paint_base(pixman_region32_t* region);

  Host& host_;
  PixelBudget budget_;  // made before and freed after every picture below, all charged to it
  Session& session_;
  const PanelWindow* window_;
  double pixels_per_unit_;  // device pixels per panel unit
  std::uint64_t layout_version_ = 0;
  BitmapSurfaces bitmaps_;
  FontLibrary fonts_;
  std::vector<Gauge> gauges_;
  struct Placeholder {
    GaugeView view;
    PlaceholderLabel label;
    int instance = 0;  // the slot's number; 0 for an HTML gauge
  };
  std::vector<Placeholder> placeholders_;
  std::string where_;  // "panel.cfg:LINE: " naming the window in errors
  int width_ = 0, height_ = 0;
  Surface background_;                              // stretched to the frame, or none
  Surface dark_background_;                         // the night background, or the day's darkened
  std::optional<std::uint32_t> background_colour_;  // 0x00BBGGRR; none: transparent
  Frames frames_;
};

}  // namespace panel_host
