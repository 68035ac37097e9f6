// The records as an author declares them: for the gauge header and each
// element kind a flat aggregate whose designated initializer names only what
// matters. Every field one may leave out has a default (0, null, or the value
// every gauge uses); the fields without one are those each gauge must give,
// and -Wextra names any of them left out. Each converts, while the module
// compiles, into the record the host reads, with the element kind filled in:
//
//   NeedleElement AirspeedNeedle = Needle{
//       .bitmap_id = 1001,
//       .position = {.x = 100, .y = 100},
//       .gauge = &AirspeedGauge,
//       .source = 61,
//       .scale = AirspeedScale,
//   };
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

  consteval operator GaugeHeader() const {
    if (version != kHeaderVersion700 && version != kHeaderVersion800)
      throw "Gauge: the version is kHeaderVersion800 or kHeaderVersion700";
    return {
        .version = version,
        .name = name,
        .element_list = element_list,
        .query = query,
        .install = install,
        .initialise = initialise,
        .update = update,
        .generate = generate,
        .draw = draw,
        .kill = kill,
        .default_width_mm = default_width_mm,
        .default_height_mm = default_height_mm,
        .mouse_rects = mouse_rects,
        .service_callback = service_callback,
        .user_data = user_data,
        .parameters = parameters,
        .usage = usage,
    };
  }
};

struct StaticImage {
  std::int32_t bitmap_id;
  PixelPoint position = {};
  GaugeHeader* gauge;
  ElementHeader** children = nullptr;  // null-terminated
  FailureRecord* failures = nullptr;   // ended by key 0
  std::uint32_t image_flags = 0;
  std::uint32_t special_flags = 0;

  consteval operator StaticImageElement() const {
    return {.header = detail::element_header(*this, ElementKind::StaticImage, bitmap_id, {})};
  }
};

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

  consteval operator NeedleElement() const {
    return {
        .header = detail::element_header(*this, ElementKind::Needle, bitmap_id, pivot),
        .source = detail::variable(source),
        .scale = scale.empty() ? nullptr : scale.data(),
        .scale_points = static_cast<std::uint32_t>(scale.size()),
        .max_degrees_per_tick = max_degrees_per_tick,
        .callback = callback,
    };
  }
};

// Converts to StringElement800 for a version-800 gauge, to StringElement for
// a version-700 one.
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

  consteval operator StringElement() const {
    if (font_face[0] == '\0') throw "String: the font face is named";
    StringElement string = {
        .header = detail::element_header(*this, ElementKind::String, -1, {}),
        .sources = {detail::variable(sources[0]), detail::variable(sources[1]), detail::variable(sources[2])},
        .text = nullptr,
        .box_width = box_width,
        .box_height = box_height,
        .fore_colour = fore_colour,
        .back_colour = back_colour,
        .highlight_colour = highlight_colour,
        .font_face = {},
        .font_weight = font_weight,
        .charset = charset,
        .format_flags = format_flags,
        .char_count = char_count,
        .highlight_list = highlight_list,
        .callback = callback,
    };
    for (std::size_t i = 0; i < kFontFaceSize; ++i) string.font_face[i] = font_face[i];
    return string;
  }
  consteval operator StringElement800() const { return {.string = *this}; }
};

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

  consteval operator SliderElement() const {
    return {
        .header = detail::element_header(*this, ElementKind::Slider, bitmap_id, {}),
        .x_source = detail::variable(x_source),
        .x_scale = x_scale,
        .y_source = detail::variable(y_source),
        .y_scale = y_scale,
        .x_callback = x_callback,
        .y_callback = y_callback,
    };
  }
};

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

  consteval operator IconElement() const {
    if (icon_count == 0) throw "Icon: an icon has at least one picture (icon_count)";
    return {
        .header = detail::element_header(*this, ElementKind::Icon, bitmap_id, {}),
        .source = detail::variable(source),
        .switch_type = switch_type,
        .icon_count = icon_count,
        .scale = scale,
        .offset = offset,
        .callback = callback,
    };
  }
};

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

  consteval operator MovingImageElement() const {
    return {
        .header = detail::element_header(*this, ElementKind::MovingImage, bitmap_id, {}),
        .x_source = detail::variable(x_source),
        .x_min = x_min,
        .x_max = x_max,
        .y_source = detail::variable(y_source),
        .y_min = y_min,
        .y_max = y_max,
        .x_callback = x_callback,
        .y_callback = y_callback,
    };
  }
};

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

  consteval operator SpriteElement() const {
    return {
        .header = detail::element_header(*this, ElementKind::Sprite, bitmap_id, pivot),
        .x_source = detail::variable(x_source),
        .x_scale = x_scale,
        .y_source = detail::variable(y_source),
        .y_scale = y_scale,
        .angle_source = detail::variable(angle_source),
        .angle_scale = angle_scale,
        .texture_scale_x = texture_scale_x,
        .texture_scale_y = texture_scale_y,
        .x_callback = x_callback,
        .y_callback = y_callback,
        .angle_callback = angle_callback,
    };
  }
};

}  // namespace gauge_kit
