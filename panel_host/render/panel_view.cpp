/*
 * Builds and repaints the picture of one panel window, or of a single gauge when there is no
 * window. The constructors size the frame, stretch the backgrounds, and call lay_out, which turns
 * the session's slots into gauges and placeholders. paint lays the panel out again when the
 * session's layout version has moved on. It then collects damage from each painter, redraws the
 * base (background, placeholders, and the still prefixes of gauges that overlap no earlier gauge)
 * only where the base is damaged, copies the base into the frame over the damage, and composes
 * each gauge clipped to its part of it. paint_afresh runs the same paint with fresh painters and
 * frames, then puts the view's own back.
 */
#include "panel_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/host_error.h"
#include "pixman_region.h"
#include "placeholder.h"
#include "png_writer.h"
#include "window_layout.h"

namespace panel_host {
namespace {

// Edges are half-open, so boxes that only touch do not overlap: a at x 0 with width 10 and b at x
// 10 give 10 < 10, which is false.
bool overlaps(const GaugeView& a, const GaugeView& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// Takes whatever session.panel_window() gives; a null window takes the lone-gauge branch of the
// private constructor.
PanelView::PanelView(Session& session, double scale, Warnings& warnings, std::size_t pixel_bytes)
    : PanelView(session, session.panel_window(), scale, warnings, pixel_bytes) {}

PanelView::PanelView(Session& session, const PanelWindow& window, double scale, Warnings& warnings,
                     std::size_t pixel_bytes)
    : PanelView(session, &window, scale, warnings, pixel_bytes) {}

// bitmaps_ is built from budget_, which relies on budget_ being declared before it in the class.
PanelView::PanelView(Session& session, const PanelWindow* drawn_window, double scale, Warnings& warnings,
                     std::size_t pixel_bytes)
    : host_(session.host()),
      budget_(pixel_bytes),
      session_(session),
      window_(drawn_window),
      pixels_per_unit_(scale),
      bitmaps_(budget_) {
  if (window_ != nullptr) {
    const PanelConfig& config = *session.panel_config();
    const PanelWindow& window = *window_;
    // Every picture name and error for this window is prefixed with "panel.cfg:LINE: ".
    where_ = config.path + ":" + std::to_string(window.line) + ": ";
    WindowLayout layout = lay_out_window(config, window, scale, budget_, warnings);
    width_ = layout.width;
    height_ = layout.height;
    // The layout's scale replaces the requested one; lay_out and place_unsized use it, so it must
    // be set before they run.
    pixels_per_unit_ = layout.pixels_per_unit;
    // A panel window always gets a colour here; only the lone-gauge branch leaves it empty, which
    // paints transparent.
    background_colour_ = layout.background_colour.value_or(0x202020);
    // stretched uses width_ and height_, so it can only run after the layout has set them.
    if (layout.bitmap) background_ = stretched(layout.bitmap.get(), where_ + "the background");
    // A night bitmap of its own is stretched; otherwise the night picture is the day background,
    // already stretched, darkened once here.
    if (layout.night_bitmap)
      dark_background_ = stretched(layout.night_bitmap.get(), where_ + "the night background");
    else if (background_)
      dark_background_ = darkened_copy(background_.get(), budget_, where_ + "the background at night");
    lay_out();
  } else {
    // Without a window there is nothing to give a size, so the frame takes the first gauge's view.
    // This throws when no slot yielded a live gauge of nonzero size.
    lay_out();
    if (gauges_.empty()) throw HostError("the session has no gauge to draw");
    width_ = gauges_.front().view.width;
    height_ = gauges_.front().view.height;
  }
  // Made last, because the base and frame need the final width_ and height_ and are charged to
  // budget_.
  frames_ = make_frames();
}

namespace {

// A function-local static, built on first use and shared by every view made through the
// constructor that takes no warnings.
Warnings& strict_warnings() {
  static Warnings strict(true);
  return strict;
}

}  // namespace

PanelView::PanelView(Session& session, double scale, std::size_t pixel_bytes)
    : PanelView(session, scale, strict_warnings(), pixel_bytes) {}

PanelView::~PanelView() = default;

// The bitmap's own size is scaled to the frame: a 400 x 300 bitmap in an 800 x 600 frame is drawn
// at 2 x 2. The result is charged to budget_.
Surface PanelView::stretched(cairo_surface_t* bitmap, const std::string& what) {
  Surface surface = make_image_surface(budget_, width_, height_, what);
  Context context(cairo_create(surface.get()));
  cairo_scale(context.get(), static_cast<double>(width_) / cairo_image_surface_get_width(bitmap),
              static_cast<double>(height_) / cairo_image_surface_get_height(bitmap));
  cairo_set_source_surface(context.get(), bitmap, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_GOOD);
  cairo_paint(context.get());
  return surface;
}

void PanelView::lay_out() {
  gauges_.clear();
  // The bitmaps are keyed by module: a module loaded again (a reload) may
  // take the address of the one it replaced, so none are kept.
  bitmaps_.clear();
  placeholders_.clear();
  std::vector<Unsized> unsized;
  // box.width and box.height are optionals, so == 0.0 is true only for a size that is given as
  // zero. No width at all defers the box to place_unsized.
  const auto add_placeholder = [&](const GaugeBox& box, PlaceholderLabel label, int instance) {
    if (box.width == 0.0 || box.height == 0.0) return;  // a gauge of size zero draws nothing
    if (!box.width) {
      unsized.push_back({box, std::move(label), instance});
      return;
    }
    // With a width alone, square.
    placeholders_.push_back({{device_pixels(box.x, pixels_per_unit_), device_pixels(box.y, pixels_per_unit_),
                              std::max(1, device_pixels(*box.width, pixels_per_unit_)),
                              std::max(1, device_pixels(box.height.value_or(*box.width), pixels_per_unit_))},
                             std::move(label),
                             instance});
  };
  // Only slots of this window are taken; with no window, that means slots whose window is null. A
  // slot whose instance is present but not alive is drawn as nothing, and so is an instance-less
  // slot in a gauge session.
  for (const PanelSlot& slot : session_.slots()) {
    if (slot.window != window_) continue;
    // A gauge without its root bitmap has no size to draw it by (its module
    // was warned of): alone it cannot be drawn, in a panel it is a placeholder.
    if (slot.instance != nullptr && slot.instance->alive() && (window_ == nullptr || slot.instance->size()))
      add_gauge(*slot.instance, slot.box);
    else if (slot.instance != nullptr && slot.instance->alive())
      add_placeholder(slot.box, placeholder_label(slot.module_name + "!" + slot.gauge_name), slot.number);
    else if (slot.instance == nullptr && window_ != nullptr)
      add_placeholder(slot.box, placeholder_label(slot.module_name + "!" + slot.gauge_name), slot.number);
  }
  // HTML gauges carry instance number 0, which placeholder_of never matches.
  if (window_ != nullptr)
    for (const PanelGaugeLine& html : window_->html_gauges)
      add_placeholder({html.x, html.y, html.width, html.height}, {"HTML ", html.gauge}, 0);
  // Boxes without a width are placed after every sized gauge and placeholder, so that they can
  // keep clear of all of them.
  place_unsized(unsized);
  // paint and paint_afresh compare against this to know when the slots have changed and must be
  // laid out again.
  layout_version_ = session_.layout_version();
  // New painters: the next paint draws everything.
  frames_.painted = false;
}

// A placeholder whose gauge gives no width is kPlaceholderSide units square,
// or less where that would reach into another gauge or past the frame: it
// keeps clear of every box laid out before it and of the corners of the
// unsized ones after it.
std::optional<GaugeView> PanelView::placeholder_of(int number) const {
  // The first placeholder with that slot number wins. Number 0 is refused because every HTML
  // placeholder shares it.
  for (const Placeholder& placeholder : placeholders_)
    if (placeholder.instance == number && number != 0) return placeholder.view;
  return std::nullopt;
}

// Each unsized placeholder starts from a side of kPlaceholderSide units in device pixels and
// shrinks it away from every box placed so far and from the 1 x 1 corners of the unsized ones
// still to come. It is then added to the list, so later placeholders avoid it.
void PanelView::place_unsized(const std::vector<Unsized>& unsized) {
  constexpr double kPlaceholderSide = 100;
  std::vector<GaugeView> boxes;
  for (const Gauge& gauge : gauges_) boxes.push_back(gauge.view);
  for (const Placeholder& placeholder : placeholders_) boxes.push_back(placeholder.view);
  const auto corner = [&](const GaugeBox& box) {
    return GaugeView{device_pixels(box.x, pixels_per_unit_), device_pixels(box.y, pixels_per_unit_), 1, 1};
  };
  for (std::size_t i = 0; i < unsized.size(); ++i) {
    const auto& [box, label, instance] = unsized[i];
    std::vector<GaugeView> around = boxes;
    for (std::size_t later = i + 1; later < unsized.size(); ++later)
      around.push_back(corner(unsized[later].box));
    const GaugeView at = corner(box);
    const int side = placeholder_side(at.x, at.y, device_pixels(kPlaceholderSide, pixels_per_unit_), around,
                                      width_, height_);
    // A height that is given is kept; otherwise the placeholder is square.
    const int high = box.height ? std::max(1, device_pixels(*box.height, pixels_per_unit_)) : side;
    placeholders_.push_back({{at.x, at.y, side, high}, label, instance});
    boxes.push_back(placeholders_.back().view);
  }
}

// The painter is made first, because its root bitmap supplies the size when the box leaves one
// out.
void PanelView::add_gauge(GaugeInstance& instance, const GaugeBox& box) {
  Gauge gauge;
  gauge.painter = std::make_unique<GaugePainter>(instance, bitmaps_, fonts_);
  const BitmapSize size = gauge.painter->size();
  // Without a width the gauge keeps its root bitmap's size; with a width
  // alone its height follows the bitmap's proportions. A gauge of size zero
  // runs and draws nothing.
  const double units_wide = box.width.value_or(size.width);
  // With only a width, the height keeps the bitmap's ratio: a 200 x 100 bitmap given width 50 gets
  // height 50 * 100 / 200 = 25. When no size results, the painter is dropped and no gauge is
  // added.
  const double units_high =
      box.height.value_or(box.width ? units_wide * size.height / size.width : size.height);
  if (units_wide == 0 || units_high == 0) return;
  gauge.view = {device_pixels(box.x, pixels_per_unit_), device_pixels(box.y, pixels_per_unit_),
                std::max(1, device_pixels(units_wide, pixels_per_unit_)),
                std::max(1, device_pixels(units_high, pixels_per_unit_))};
  check_frame_size(gauge.view.width, gauge.view.height,
                   instance.module().path() + ": gauge \"" + instance.gauge().name + "\"");
  // The base lies under everything composed afterwards. A gauge that overlaps an earlier one must
  // therefore draw its face in order, above the earlier gauge's moving parts, rather than in the
  // base.
  gauge.in_base = std::none_of(gauges_.begin(), gauges_.end(),
                               [&](const Gauge& earlier) { return overlaps(earlier.view, gauge.view); });
  gauges_.push_back(std::move(gauge));
}

// The pixman images view the Cairo surfaces' pixels, so composing into them writes straight into
// the frame and the base.
PanelView::Frames PanelView::make_frames() {
  Frames frames;
  frames.base = make_image_surface(budget_, width_, height_, where_ + "the frame's base");
  frames.frame = make_image_surface(budget_, width_, height_, where_ + "the frame");
  frames.base_image = pixman_view(frames.base.get());
  frames.frame_image = pixman_view(frames.frame.get());
  frames.base_context.reset(cairo_create(frames.base.get()));
  return frames;
}

// Everything is clipped to the damaged rectangles, so pixels outside them keep what they had.
void PanelView::paint_base(pixman_region32_t* region) {
  cairo_t* cr = frames_.base_context.get();
  cairo_save(cr);
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
  for (int i = 0; i < count; ++i)
    cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
  cairo_clip(cr);
  cairo_save(cr);
  // SOURCE replaces the pixels, alpha included, so a transparent background still erases the old
  // content inside the clip.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (cairo_surface_t* picture = host_.night ? dark_background_.get() : background_.get()) {
    cairo_set_source_surface(cr, picture, 0, 0);
  } else if (background_colour_) {
    const Rgb colour = colour_from_record(*background_colour_, host_.night);
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  // Placeholders go into the base before any gauge, and change only when the panel is laid out
  // again.
  for (const Placeholder& placeholder : placeholders_)
    paint_placeholder(cr, placeholder.view, placeholder.label, fonts_);
  for (Gauge& gauge : gauges_)
    if (gauge.in_base) gauge.painter->paint(cr, gauge.view, host_.night, 0, gauge.painter->still_prefix());
  cairo_restore(cr);
  // Flushed so that pixman, which paint uses next to copy from the base, sees Cairo's drawing.
  cairo_surface_flush(frames_.base.get());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw HostError(std::string("drawing the frame failed: ") + cairo_status_to_string(cairo_status(cr)));
}

// A relayout sets painted to false, which makes this paint cover the whole frame.
cairo_surface_t* PanelView::paint() {
  if (layout_version_ != session_.layout_version()) lay_out();
  Frames& frames = frames_;
  DamageBoxes& damage_boxes = frames.damage_boxes;
  DamageBoxes& base_boxes = frames.base_boxes;
  damage_boxes.clear();
  base_boxes.clear();
  // A first paint, or a switch between day and night, damages the whole frame and makes every
  // painter forget its pictures so they are drawn again.
  if (!frames.painted || frames.night != host_.night) {
    for (Gauge& gauge : gauges_) gauge.painter->forget_pictures();
    damage_boxes.push_back({0, 0, width_, height_});
    base_boxes.push_back({0, 0, width_, height_});
  }
  // A paint that fails part way (a bitmap missing) leaves pictures newer
  // than the frame: the next one starts from nothing.
  frames.painted = false;
  frames.damaged.clear();
  // Gauges that have their faces in the base pass their still prefix, so damage to those elements
  // lands in base_boxes.
  for (Gauge& gauge : gauges_)
    gauge.painter->refresh(gauge.view, host_.night, gauge.in_base ? gauge.painter->still_prefix() : 0,
                           damage_boxes, base_boxes);
  Region damage, base_damage;
  damage.set(damage_boxes);
  base_damage.set(base_boxes);
  frames.night = host_.night;
  // With no damage, the kept frame is already current and damaged() stays empty.
  if (damage.empty()) {
    frames.painted = true;
    return frames.frame.get();
  }
  // Gauges may reach past the frame, so both regions are cut to its bounds before anything is
  // drawn.
  pixman_region32_intersect_rect(damage.get(), damage.get(), 0, 0, static_cast<unsigned>(width_),
                                 static_cast<unsigned>(height_));
  pixman_region32_intersect_rect(base_damage.get(), base_damage.get(), 0, 0, static_cast<unsigned>(width_),
                                 static_cast<unsigned>(height_));
  if (!base_damage.empty()) paint_base(base_damage.get());
  // Restore the damaged rectangles from the base, then lay over them every
  // element that reaches into them, in drawing order.
  cairo_surface_flush(frames.frame.get());
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(damage.get(), &count);
  for (int i = 0; i < count; ++i) {
    const DeviceRect rect{boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1};
    pixman_image_composite32(PIXMAN_OP_SRC, frames.base_image.get(), nullptr, frames.frame_image.get(),
                             rect.x, rect.y, 0, 0, rect.x, rect.y, rect.width, rect.height);
    frames.damaged.push_back(rect);
  }
  // Each gauge within its own share of the damage: a clip of a few
  // rectangles, not of every rectangle of the panel.
  Region within;
  for (Gauge& gauge : gauges_) {
    pixman_region32_intersect_rect(within.get(), damage.get(), gauge.view.x, gauge.view.y,
                                   static_cast<unsigned>(gauge.view.width),
                                   static_cast<unsigned>(gauge.view.height));
    if (within.empty()) continue;
    pixman_image_set_clip_region32(frames.frame_image.get(), within.get());
    gauge.painter->compose(frames.frame_image.get(), gauge.in_base ? gauge.painter->still_prefix() : 0,
                           within.get());
  }
  // Cleared so that the clip of the last gauge does not restrict later composites into the frame.
  pixman_image_set_clip_region32(frames.frame_image.get(), nullptr);
  cairo_surface_mark_dirty(frames.frame.get());
  frames.painted = true;
  return frames.frame.get();
}

// Both the extra frames and any pictures the fresh painters decode are charged to the same budget,
// so there must be room for them alongside the view's own.
Surface PanelView::paint_afresh() {
  if (layout_version_ != session_.layout_version()) lay_out();
  std::vector<std::unique_ptr<GaugePainter>> fresh;
  for (Gauge& gauge : gauges_)
    fresh.push_back(std::make_unique<GaugePainter>(gauge.painter->instance(), bitmaps_, fonts_));
  // The fresh painters share bitmaps_ and fonts_ with the kept ones; only the pictures they hold
  // are their own.
  const auto swap_painters = [&] {
    for (std::size_t i = 0; i < gauges_.size(); ++i) std::swap(gauges_[i].painter, fresh[i]);
  };
  Frames kept = std::exchange(frames_, make_frames());
  swap_painters();
  // The fresh frames have painted set to false, so paint draws everything. On failure, the view's
  // painters and frames are put back before the exception goes on.
  try {
    paint();
  } catch (...) {
    swap_painters();
    frames_ = std::move(kept);
    throw;
  }
  swap_painters();
  // The kept frames return to the view, and only the fresh frame surface is handed out.
  Surface afresh = std::move(std::exchange(frames_, std::move(kept)).frame);
  return afresh;
}

void PanelView::write_png(const std::string& path) const {
  write_png_file(frames_.frame.get(), path);
}

}  // namespace panel_host
