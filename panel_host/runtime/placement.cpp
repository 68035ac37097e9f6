/*
 * Turns element values into where the host draws each element: a needle's angle from a Dial built
 * on its scale points, a slider's or sprite's scaled offsets, and a moving image's strip offset
 * within its window. install_placement builds a Placement once per element, holding the dial and
 * the strip and window sizes. reset_placement returns it to its unplaced start. place_element
 * updates it each time numbers arrive, and an axis whose result is NaN keeps its earlier
 * placement.
 */
#include "placement.h"

#include <algorithm>
#include <cmath>

namespace panel_host {

using namespace gauge_kit;

namespace {

// The finite points of a scale read as a dial: `order` gets their indices
// in ascending value (equal values in stored order), `stops` their angles in
// that order, by the kit's rule.
void read_dial_stops(const NonlinearityPoint* points, std::uint32_t count, PixelPoint centre,
                     std::vector<std::uint32_t>& order, std::vector<DialStop>& stops) {
  if (points == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i)
    if (std::isfinite(points[i].value)) order.push_back(i);
  // Sorted here in O(n log n); the kit's own (insertion) sort then finds
  // them in order.
  std::stable_sort(order.begin(), order.end(),
                   [points](std::uint32_t a, std::uint32_t b) { return points[a].value < points[b].value; });
  stops.reserve(order.size());
  for (const std::uint32_t i : order)
    stops.push_back({points[i].value, direction_degrees(centre, points[i].x, points[i].y)});
  read_dial(stops);
}

}  // namespace

std::vector<ScalePoint> read_scale(const NonlinearityPoint* points, std::uint32_t count, PixelPoint centre) {
  std::vector<ScalePoint> read;
  if (points == nullptr) return read;
  std::vector<std::uint32_t> order;
  std::vector<DialStop> stops;
  read_dial_stops(points, count, centre, order, stops);
  // Every point is kept in stored order; only finite ones receive an angle, and the rest keep the
  // default.
  read.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) read.push_back({points[i].x, points[i].y, points[i].value, {}});
  // order[k] is the stored index of the k-th stop, which maps each angle back to its point.
  for (std::size_t k = 0; k < order.size(); ++k) read[order[k]].angle = stops[k].angle;
  return read;
}

std::vector<ScalePoint> read_needle_scale(const NeedleElement& needle) {
  return read_scale(needle.scale, needle.scale_points, needle.header.position);
}

Dial::Dial(const NonlinearityPoint* points, std::uint32_t count, PixelPoint centre) {
  std::vector<std::uint32_t> order;
  // Only the stops are kept; the index order is needed only by read_scale.
  read_dial_stops(points, count, centre, order, stops_);
}

double Dial::angle_for(double value) const {
  // A NaN result makes place_element leave the needle where it was.
  if (stops_.empty() || std::isnan(value)) return std::nan("");
  if (value <= stops_.front().value) return stops_.front().angle;
  if (value >= stops_.back().value) {
    // The first stop in stored order that holds the highest value.
    const auto first_highest =
        std::lower_bound(stops_.begin(), stops_.end(), stops_.back().value,
                         [](const DialStop& stop, double v) { return stop.value < v; });
    // Example: stops with values 0, 10, 10 and angles 0, 90, 120 give 90 for the value 15, the
    // angle of the first stop holding 10.
    return first_highest->angle;
  }
  const auto above = std::lower_bound(stops_.begin(), stops_.end(), value,
                                      [](const DialStop& stop, double v) { return stop.value < v; });
  // lower_bound finds the first stop with an equal value, so duplicate values resolve to the first
  // one.
  if (above->value == value) return above->angle;
  const DialStop& below = *(above - 1);
  // Here value lies above the front stop's value, so above is never the first stop and above - 1
  // is valid. Example: stops (0, 0°) and (10, 90°) with value 2.5 give a fraction of 0.25, which
  // is 22.5°.
  const double fraction = (value - below.value) / (above->value - below.value);
  return below.angle + fraction * (above->angle - below.angle);
}

double step_towards(double current, double target, std::int32_t max_per_tick) {
  // A limit of zero or less jumps straight to the target.
  if (max_per_tick <= 0) return target;
  const double limit = max_per_tick;
  // Example: current 10, target 50, limit 15 gives 25; the next tick gives 40.
  return current + std::clamp(target - current, -limit, limit);
}

std::optional<double> strip_fraction(double number, double minimum, double maximum) {
  if (!(minimum != maximum)) return 0.0;  // equal (or NaN) bounds: the axis does not move
  const double fraction = (number - minimum) / (maximum - minimum);
  if (std::isnan(fraction)) return std::nullopt;
  // Example: minimum 0, maximum 100 and number 150 clamp to 1.0; reversed bounds 100 and 0 with
  // number 25 give 0.75.
  return std::clamp(fraction, 0.0, 1.0);
}

double strip_offset(double fraction, int strip_length, int window_length) {
  // A fraction of 0 gives offset 0 and a fraction of 1 gives window minus strip. Example: strip
  // 300, window 100, fraction 0.5 gives -100.
  return fraction * (static_cast<double>(window_length) - static_cast<double>(strip_length));
}

std::optional<double> scaled_offset(double number, double scale) {
  // Infinite products are held to ±kFarthestOffset, while NaN (such as 0 times infinity) yields
  // nothing.
  const double offset = number * scale;
  if (std::isnan(offset)) return std::nullopt;
  return std::clamp(offset, -kFarthestOffset, kFarthestOffset);
}

Placement install_placement(ElementHeader& element, gauge_platform::LibraryHandle module) {
  Placement placement;
  if (element.kind == ElementKind::Needle) {
    const auto& needle = element_as<NeedleElement>(&element);
    // Building the dial once here spares every place_element call from sorting the scale again.
    placement.dial = Dial(needle.scale, needle.scale_points, element.position);
  }
  if (element.kind == ElementKind::MovingImage) {
    // The strip is the element's bitmap and the window is the next id. A missing bitmap counts as
    // 0 x 0.
    placement.strip = bitmap_size(module, element.bitmap_id).value_or(BitmapSize{0, 0});
    placement.window = bitmap_size(module, element.bitmap_id + 1).value_or(BitmapSize{0, 0});
  }
  reset_placement(element, placement);
  return placement;
}

void reset_placement(const ElementHeader& element, Placement& placement) {
  placement.placed = false;
  placement.angle = element.kind == ElementKind::Needle ? placement.dial.lowest_angle() : 0.0;
  placement.dx = 0.0;
  placement.dy = 0.0;
}

void place_element(ElementHeader& element, const double (&numbers)[3], Placement& placement) {
  ElementHeader* record = &element;
  switch (element.kind) {
    case ElementKind::StaticImage:
    case ElementKind::String:
    case ElementKind::Icon:
      // These kinds take no placement, and placed is left as it was because this returns before
      // the end.
      return;
    case ElementKind::Needle: {
      const auto& needle = element_as<NeedleElement>(record);
      // Without a scale the number is the angle; a number that is not finite
      // leaves the needle where it was.
      const double target = placement.dial.empty() ? (std::isfinite(numbers[0]) ? numbers[0] : std::nan(""))
                                                   : placement.dial.angle_for(numbers[0]);
      if (std::isnan(target)) return;
      placement.angle =
          placement.placed ? step_towards(placement.angle, target, needle.max_degrees_per_tick) : target;
      break;
    }
    case ElementKind::Slider: {
      const auto& slider = element_as<SliderElement>(record);
      placement.dx = scaled_offset(numbers[0], slider.x_scale).value_or(placement.dx);
      placement.dy = scaled_offset(numbers[1], slider.y_scale).value_or(placement.dy);
      break;
    }
    case ElementKind::MovingImage: {
      const auto& image = element_as<MovingImageElement>(record);
      if (const auto x = strip_fraction(numbers[0], image.x_min, image.x_max))
        placement.dx = strip_offset(*x, placement.strip.width, placement.window.width);
      if (const auto y = strip_fraction(numbers[1], image.y_min, image.y_max))
        placement.dy = strip_offset(*y, placement.strip.height, placement.window.height);
      break;
    }
    case ElementKind::Sprite: {
      const auto& sprite = element_as<SpriteElement>(record);
      placement.dx = scaled_offset(numbers[0], sprite.x_scale).value_or(placement.dx);
      placement.dy = scaled_offset(numbers[1], sprite.y_scale).value_or(placement.dy);
      // The angle is not clamped; an infinite or NaN product keeps the earlier angle.
      const double angle = numbers[2] * sprite.angle_scale;
      if (std::isfinite(angle)) placement.angle = angle;
      break;
    }
  }
  // A needle without a target returned earlier, so its first usable target still jumps rather than
  // steps.
  placement.placed = true;
}

}  // namespace panel_host
