#include "panel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/host_error.h"

namespace panel_host {
namespace {

namespace fs = std::filesystem;

bool overlaps(const GaugeView& a, const GaugeView& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

int device_pixels(double units, double scale) {
  return static_cast<int>(std::lround(units * scale));
}

void check_frame_size(int width, int height, const std::string& what) {
  if (width < 1 || height < 1 || width > kLargestFrameSide || height > kLargestFrameSide)
    throw HostError(what + ": a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; the host draws 1 ... " + std::to_string(kLargestFrameSide) + " on a side");
}

}  // namespace

PanelView::PanelView(Session& session, double scale, std::size_t pixel_bytes)
    : host_(session.host()), budget_(pixel_bytes), session_(session), scale_(scale), bitmaps_(budget_) {
  if (session.is_panel()) {
    const PanelConfig& config = *session.panel_config();
    const PanelWindow& window = *session.panel_window();
    const fs::path folder = fs::path(config.path).parent_path();
    Surface background;
    if (!window.file.empty()) {
      const std::string where = config.path + ":" + std::to_string(window.file_line);
      try {
        background = load_bmp_file((folder / window.file).string(), budget_);
      } catch (const HostError& error) {
        throw HostError(where + ": background " + error.what());
      }
    }
    const double width_mm =
        window.width_mm.value_or(background ? cairo_image_surface_get_width(background.get()) : 0);
    const double height_mm =
        window.height_mm.value_or(background ? cairo_image_surface_get_height(background.get()) : 0);
    width_ = device_pixels(width_mm, scale);
    height_ = device_pixels(height_mm, scale);
    const std::string at_window = config.path + ":" + std::to_string(window.line);
    check_frame_size(width_, height_, at_window);
    background_colour_ = window.background_colour.value_or(0x202020);
    if (background) {
      background_ = make_image_surface(budget_, width_, height_, at_window + ": the background");
      Context context(cairo_create(background_.get()));
      cairo_scale(context.get(),
                  static_cast<double>(width_) / cairo_image_surface_get_width(background.get()),
                  static_cast<double>(height_) / cairo_image_surface_get_height(background.get()));
      cairo_set_source_surface(context.get(), background.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_GOOD);
      cairo_paint(context.get());
      dark_background_ = darkened_copy(background_.get(), budget_, at_window + ": the background at night");
    }
    lay_out();
    make_frames(at_window + ": ");
  } else {
    lay_out();
    if (gauges_.empty()) throw HostError("the session has no gauge to draw");
    width_ = gauges_.front().view.width;
    height_ = gauges_.front().view.height;
    make_frames("");
  }
}

PanelView::~PanelView() = default;

void PanelView::lay_out() {
  gauges_.clear();
  for (const PanelSlot& slot : session_.slots())
    if (slot.instance != nullptr && slot.instance->alive()) add_gauge(*slot.instance, slot.box);
  layout_version_ = session_.layout_version();
  base_painted_ = false;
}

void PanelView::add_gauge(GaugeInstance& instance, const GaugeBox& box) {
  Gauge gauge;
  gauge.painter = std::make_unique<GaugePainter>(instance, bitmaps_, fonts_);
  const BitmapSize size = gauge.painter->size();
  // Without a width the gauge keeps its root bitmap's size; with a width
  // alone its height follows the bitmap's proportions.
  const double units_wide = box.width.value_or(size.width);
  const double units_high =
      box.height.value_or(box.width ? units_wide * size.height / size.width : size.height);
  gauge.view = {device_pixels(box.x, scale_), device_pixels(box.y, scale_),
                std::max(1, device_pixels(units_wide, scale_)),
                std::max(1, device_pixels(units_high, scale_))};
  check_frame_size(gauge.view.width, gauge.view.height,
                   instance.module().path() + ": gauge \"" + instance.gauge().name + "\"");
  gauge.in_base = std::none_of(gauges_.begin(), gauges_.end(),
                               [&](const Gauge& earlier) { return overlaps(earlier.view, gauge.view); });
  gauge.looks.assign(gauge.painter->still_prefix(), 0);
  gauge.now.assign(gauge.painter->still_prefix(), 0);
  gauges_.push_back(std::move(gauge));
}

void PanelView::make_frames(const std::string& where) {
  base_ = make_image_surface(budget_, width_, height_, where + "the frame's base");
  frame_ = make_image_surface(budget_, width_, height_, where + "the frame");
  base_context_.reset(cairo_create(base_.get()));
  frame_image_ = pixman_view(frame_.get());
}

bool PanelView::base_is_stale() {
  bool stale = !base_painted_ || base_night_ != host_.night;
  for (Gauge& gauge : gauges_) {
    if (!gauge.in_base) continue;
    gauge.painter->still_looks(host_.night, gauge.now.data());
    if (gauge.now != gauge.looks) stale = true;
  }
  return stale;
}

void PanelView::paint_base() {
  cairo_t* cr = base_context_.get();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (background_) {
    cairo_set_source_surface(cr, host_.night ? dark_background_.get() : background_.get(), 0, 0);
  } else if (background_colour_) {
    const Rgb colour = colour_from_record(*background_colour_, host_.night);
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  for (Gauge& gauge : gauges_) {
    if (!gauge.in_base) continue;
    gauge.painter->paint(cr, gauge.view, host_.night, 0, gauge.painter->still_prefix());
    gauge.looks = gauge.now;
  }
  cairo_surface_flush(base_.get());
  base_painted_ = true;
  base_night_ = host_.night;
}

cairo_surface_t* PanelView::paint() {
  if (layout_version_ != session_.layout_version()) lay_out();
  if (base_is_stale()) paint_base();
  cairo_surface_flush(frame_.get());
  std::memcpy(cairo_image_surface_get_data(frame_.get()), cairo_image_surface_get_data(base_.get()),
              static_cast<std::size_t>(cairo_image_surface_get_stride(base_.get())) *
                  static_cast<std::size_t>(height_));
  for (Gauge& gauge : gauges_)
    gauge.painter->compose(frame_image_.get(), gauge.view, host_.night,
                           gauge.in_base ? gauge.painter->still_prefix() : 0,
                           gauge.painter->instance().elements().size());
  cairo_surface_mark_dirty(frame_.get());
  if (cairo_status(base_context_.get()) != CAIRO_STATUS_SUCCESS)
    throw HostError(std::string("drawing the frame failed: ") +
                    cairo_status_to_string(cairo_status(base_context_.get())));
  return frame_.get();
}

void PanelView::write_png(const std::string& path) const {
  cairo_status_t status;
  if (path == "-") {
    status = cairo_surface_write_to_png_stream(
        frame_.get(),
        [](void*, const unsigned char* data, unsigned int length) {
          return std::fwrite(data, 1, length, stdout) == length ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
        },
        nullptr);
    std::fflush(stdout);
  } else {
    status = cairo_surface_write_to_png(frame_.get(), path.c_str());
  }
  if (status != CAIRO_STATUS_SUCCESS)
    throw HostError(path + ": cannot be written: " + cairo_status_to_string(status));
}

}  // namespace panel_host
