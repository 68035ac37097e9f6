// The records as an author declares them: for the gauge header and each
// element kind a flat aggregate whose designated initializer names only what
// matters. Every field one may leave out has a default (0, null, or the value
// every gauge uses); the fields without one are those each gauge must give,
// and -Wextra names any of them left out. A function named after the record
// turns it, while the module compiles, into the record the host reads, with
// the element kind filled in:
//
//   NeedleElement AirspeedNeedle = needle_element({
//       .bitmap_id = 1001,
//       .position = {.x = 100, .y = 100},
//       .gauge = &AirspeedGauge,
//       .source = 61,
//       .scale = AirspeedScale,
//   });
//
// (Functions rather than conversion operators: clang 14 leaves an implicit
// consteval conversion to run when the module loads if it cannot complete.)
//
// The fields keep the records' names and order (records.h); a host variable
// is given by its id (`.source = 61`), a needle's scale as its table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gauge_kit/records.h"

namespace gauge_kit {

namespace detail {

template <class Declared>
constexpr ElementHeader element_header(const Declared& declared, ElementKind kind, std::int32_t bitmap_id,
                                       PixelPoint pivot) {
  return {
      .kind = kind,
      .bitmap_id = bitmap_id,
      .position = declared.position,
      .pivot = pivot,
      .gauge = declared.gauge,
      .children = declared.children,
      .failures = declared.failures,
      .image_flags = declared.image_flags,
      .special_flags = declared.special_flags,
  };
}

constexpr HostVariable variable(std::uint32_t id) {
  return {.id = id};
}

}  // namespace detail

// Version 800: `element_list` points at one pointer to the root element, and
// `service_callback` (if any) hears of each step. Version 700: it points at
// {root, nullptr}, and all seven lifecycle routines are given.
struct Gauge {
  std::uint32_t version;
  const char* name;
  ElementHeader** element_list;
  LifecycleRoutine query = nullptr;
  LifecycleValueRoutine install = nullptr;
  LifecycleRoutine initialise = nullptr;
  LifecycleRoutine update = nullptr;
  LifecycleValueRoutine generate = nullptr;
  LifecycleRoutine draw = nullptr;
  LifecycleRoutine kill = nullptr;
  std::uint32_t default_width_mm = 0;
  std::uint32_t default_height_mm = 0;
  MouseRect* mouse_rects = nullptr;
  GaugeServiceCallback service_callback = nullptr;
  void* user_data = nullptr;
  const char* parameters = nullptr;
  const char* usage = nullptr;
};

consteval GaugeHeader gauge_header(const Gauge& gauge) {
  if (gauge.version != kHeaderVersion700 && gauge.version != kHeaderVersion800)
    throw "gauge_header: the version is kHeaderVersion800 or kHeaderVersion700";
  return {
      .version = gauge.version,
      .name = gauge.name,
      .element_list = gauge.element_list,
      .query = gauge.query,
      .install = gauge.install,
      .initialise = gauge.initialise,
      .update = gauge.update,
      .generate = gauge.generate,
      .draw = gauge.draw,
      .kill = gauge.kill,
      .default_width_mm = gauge.default_width_mm,
      .default_height_mm = gauge.default_height_mm,
      .mouse_rects = gauge.mouse_rects,
      .service_callback = gauge.service_callback,
      .user_data = gauge.user_data,
      .parameters = gauge.parameters,
      .usage = gauge.usage,
  };
}

struct StaticImage {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;  // null-terminated
  FailureRecord* failures = nullptr;   // ended by key 0
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
};

consteval StaticImageElement static_image_element(const StaticImage& image) {
  return {.header = detail::element_header(image, ElementKind::StaticImage, image.bitmap_id, {})};
}

// Without a scale the number is the angle in degrees.
struct Needle {
  std::int32_t bitmap_id;
  PixelPoint position;    // of the gauge, turned about
  PixelPoint pivot = {};  // of the needle bitmap, placed on the position
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t source = 0;  // host variable id
  std::span<NonlinearityPoint> scale = {};
  std::int32_t max_degrees_per_tick = 0;  // 0: no limit
  ElementCallback callback = nullptr;
};

consteval NeedleElement needle_element(const Needle& needle) {
  return {
      .header = detail::element_header(needle, ElementKind::Needle, needle.bitmap_id, needle.pivot),
      .source = detail::variable(needle.source),
      .scale = needle.scale.empty() ? nullptr : needle.scale.data(),
      .scale_points = static_cast<std::uint32_t>(needle.scale.size()),
      .max_degrees_per_tick = needle.max_degrees_per_tick,
      .callback = needle.callback,
  };
}

// string_element_800 for a version-800 gauge, string_element for a
// version-700 one.
struct String {
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t sources[3] = {};
  std::int32_t box_width;
  std::int32_t box_height;
  std::uint32_t fore_colour;  // 0x00BBGGRR
  std::uint32_t back_colour = 0;
  std::uint32_t highlight_colour = 0;
  char font_face[kFontFaceSize];
  std::int32_t font_weight = 400;  // regular
  std::uint32_t charset = 1;
  std::uint32_t format_flags = 0;
  std::uint32_t char_count;  // the text's length, NUL included
  const void* highlight_list = nullptr;
  ElementCallback callback = nullptr;
};

consteval StringElement string_element(const String& string) {
  if (string.font_face[0] == '\0') throw "string_element: the font face is named";
  StringElement element = {
      .header = detail::element_header(string, ElementKind::String, -1, {}),
      .sources = {detail::variable(string.sources[0]), detail::variable(string.sources[1]),
                  detail::variable(string.sources[2])},
      .text = nullptr,
      .box_width = string.box_width,
      .box_height = string.box_height,
      .fore_colour = string.fore_colour,
      .back_colour = string.back_colour,
      .highlight_colour = string.highlight_colour,
      .font_face = {},
      .font_weight = string.font_weight,
      .charset = string.charset,
      .format_flags = string.format_flags,
      .char_count = string.char_count,
      .highlight_list = string.highlight_list,
      .callback = string.callback,
  };
  for (std::size_t i = 0; i < kFontFaceSize; ++i) element.font_face[i] = string.font_face[i];
  return element;
}

consteval StringElement800 string_element_800(const String& string) {
  return {.string = string_element(string)};
}

struct Slider {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t x_source = 0;
  double x_scale = 0.0;  // pixels per unit
  std::uint32_t y_source = 0;
  double y_scale = 0.0;
  ElementCallback x_callback = nullptr;
  ElementCallback y_callback = nullptr;
};

consteval SliderElement slider_element(const Slider& slider) {
  return {
      .header = detail::element_header(slider, ElementKind::Slider, slider.bitmap_id, {}),
      .x_source = detail::variable(slider.x_source),
      .x_scale = slider.x_scale,
      .y_source = detail::variable(slider.y_source),
      .y_scale = slider.y_scale,
      .x_callback = slider.x_callback,
      .y_callback = slider.y_callback,
  };
}

// Shows bitmap `bitmap_id + n` for the number n, held to 0 ... icon_count - 1.
struct Icon {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t source = 0;
  std::uint32_t switch_type = 3;
  std::uint32_t icon_count;
  double scale = 0.0;
  std::int32_t offset = 0;
  ElementCallback callback = nullptr;
};

consteval IconElement icon_element(const Icon& icon) {
  if (icon.icon_count == 0) throw "icon_element: an icon has at least one picture (icon_count)";
  return {
      .header = detail::element_header(icon, ElementKind::Icon, icon.bitmap_id, {}),
      .source = detail::variable(icon.source),
      .switch_type = icon.switch_type,
      .icon_count = icon.icon_count,
      .scale = icon.scale,
      .offset = icon.offset,
      .callback = icon.callback,
  };
}

// The strip (bitmap_id) slides behind its window (bitmap_id + 1); an axis
// whose minimum equals its maximum does not move.
struct MovingImage {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t x_source = 0;
  double x_min = 0.0;
  double x_max = 0.0;
  std::uint32_t y_source = 0;
  double y_min = 0.0;
  double y_max = 0.0;
  ElementCallback x_callback = nullptr;
  ElementCallback y_callback = nullptr;
};

consteval MovingImageElement moving_image_element(const MovingImage& image) {
  return {
      .header = detail::element_header(image, ElementKind::MovingImage, image.bitmap_id, {}),
      .x_source = detail::variable(image.x_source),
      .x_min = image.x_min,
      .x_max = image.x_max,
      .y_source = detail::variable(image.y_source),
      .y_min = image.y_min,
      .y_max = image.y_max,
      .x_callback = image.x_callback,
      .y_callback = image.y_callback,
  };
}

// The texture (bitmap_id) with its mask (bitmap_id + 1), turned about its
// centre, the pivot.
struct Sprite {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  PixelPoint pivot = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;
  FailureRecord* failures = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;
  std::uint32_t x_source = 0;
  double x_scale = 0.0;
  std::uint32_t y_source = 0;
  double y_scale = 0.0;
  std::uint32_t angle_source = 0;
  double angle_scale = 0.0;  // degrees per unit
  float texture_scale_x = 1.0f;
  float texture_scale_y = 1.0f;
  ElementCallback x_callback = nullptr;
  ElementCallback y_callback = nullptr;
  ElementCallback angle_callback = nullptr;
};

consteval SpriteElement sprite_element(const Sprite& sprite) {
  return {
      .header = detail::element_header(sprite, ElementKind::Sprite, sprite.bitmap_id, sprite.pivot),
      .x_source = detail::variable(sprite.x_source),
      .x_scale = sprite.x_scale,
      .y_source = detail::variable(sprite.y_source),
      .y_scale = sprite.y_scale,
      .angle_source = detail::variable(sprite.angle_source),
      .angle_scale = sprite.angle_scale,
      .texture_scale_x = sprite.texture_scale_x,
      .texture_scale_y = sprite.texture_scale_y,
      .x_callback = sprite.x_callback,
      .y_callback = sprite.y_callback,
      .angle_callback = sprite.angle_callback,
  };
}

}  // namespace gauge_kit
