// A gauge's mouse rectangles, one builder per kind of record:
//
//   MouseRect AirspeedMouse[] = {
//       mouse_region(),                                   // the whole gauge
//       mouse_tooltip("Airspeed, knots"),
//       mouse_key_event({.x = 0, .y = 80, .width = 20, .height = 20}, kCursorMinus, 0x1015C),
//       mouse_callback({.x = 20, .y = 80, .width = 20, .height = 20}, kCursorPush, AirspeedResetCallback),
//       mouse_region_end(),
//       mouse_list_end(),
//   };
//
// A child's box is relative to its innermost open region; a region given a
// box of its own opens a group, closed by its mouse_region_end().
#pragma once

#include <cstdint>

#include "gauge_kit/records.h"

namespace gauge_kit {

// The host's cursors, by the usual convention.
inline constexpr std::int32_t kCursorNone = -1;
inline constexpr std::int32_t kCursorPlus = 1;   // right half of a knob: increase
inline constexpr std::int32_t kCursorMinus = 2;  // left half of a knob: decrease
inline constexpr std::int32_t kCursorPush = 5;   // buttons and switches

struct MouseBox {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The empty argument list a tooltip text record points to.
inline constexpr TooltipArgument kNoTooltipArguments[] = {
    {.variable_id = 0, .format = 0, .callback = nullptr}};

namespace detail {

constexpr MouseRect mouse_record(MouseRectKind kind, MouseBox box = {}) {
  return {
      .kind = kind,
      .x = box.x,
      .y = box.y,
      .width = box.width,
      .height = box.height,
      .cursor = kCursorNone,
      .tooltip_id = 0,
      .mouse_flags = 0,
      .key_event = 0,
      .target = {.callback = nullptr},
      .data = nullptr,
  };
}

constexpr MouseRect mouse_child(MouseBox box, std::int32_t cursor, std::uint32_t mouse_flags) {
  if (box.width <= 0 || box.height <= 0) throw "mouse region: a child region has a width and a height";
  MouseRect rect = mouse_record(MouseRectKind::Child, box);
  rect.cursor = cursor;
  rect.mouse_flags = mouse_flags;
  return rect;
}

}  // namespace detail

// A parent region: without a box the whole gauge (every list opens with one),
// with a box a group. `tooltip_id` names one of the host's tooltips (0: none).
consteval MouseRect mouse_region(MouseBox box = {}, std::uint32_t tooltip_id = 0) {
  MouseRect rect = detail::mouse_record(MouseRectKind::Parent, box);
  rect.tooltip_id = tooltip_id;
  return rect;
}

// The tooltip of the region it follows, as text.
consteval MouseRect mouse_tooltip(const char* text) {
  MouseRect rect = detail::mouse_record(MouseRectKind::TooltipText);
  rect.target = {.tooltip_text = text};
  rect.data = kNoTooltipArguments;
  return rect;
}

// A child region whose click the host sends as a key event (value 0); with
// kMouseLeftRepeat, every tick while the button is held.
consteval MouseRect mouse_key_event(MouseBox box, std::int32_t cursor, std::uint32_t key_event,
                                    std::uint32_t mouse_flags = kMouseLeftSingle) {
  if (key_event == 0) throw "mouse_key_event: the key event is not 0";
  MouseRect rect = detail::mouse_child(box, cursor, mouse_flags);
  rect.key_event = key_event;
  return rect;
}

// A child region whose click calls the module's mouse callback.
consteval MouseRect mouse_callback(MouseBox box, std::int32_t cursor, MouseCallback callback,
                                   std::uint32_t mouse_flags = kMouseLeftSingle) {
  MouseRect rect = detail::mouse_child(box, cursor, mouse_flags);
  rect.target = {.callback = callback};
  return rect;
}

// Closes the innermost open region.
consteval MouseRect mouse_region_end() {
  return detail::mouse_record(MouseRectKind::EndOfParent);
}

// Ends the list.
consteval MouseRect mouse_list_end() {
  return detail::mouse_record(MouseRectKind::EndOfList);
}

}  // namespace gauge_kit
