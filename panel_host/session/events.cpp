/*
 * Builds session events from runtime objects. It provides bit-exact equality for element states, a
 * fault event from a GaugeFault's call record, and a snapshot of an instance's element states into
 * a vector that is reused. fault_event sets the call's index as element, rect or service according
 * to the callback's kind, and leaves the other two empty.
 */
#include "events.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/picture.h"

namespace panel_host {
namespace event {
namespace {

// Comparing bytes makes a NaN equal to a NaN with the same bits and makes 0.0 unequal to -0.0,
// unlike ==.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool ElementState::operator==(const ElementState& other) const {
  return kind == other.kind && same_bits(values[0], other.values[0]) &&
         same_bits(values[1], other.values[1]) && same_bits(values[2], other.values[2]) &&
         image_flags == other.image_flags && text == other.text && picture == other.picture &&
         same_bits(angle, other.angle) && same_bits(offset_x, other.offset_x) &&
         same_bits(offset_y, other.offset_y);
}

}  // namespace event

event::Fault fault_event(const GaugeFault& fault) {
  const CallRecord& call = fault.call();
  event::Fault event{
      .module = call.subject.module,
      .gauge = call.subject.gauge,
      .instance = call.subject.instance,
      .callback = callback_name(call.callback),
      .fault = fault_kind_name(fault.kind()),
      .detail = fault.detail(),
      .message = fault.what(),
  };
  // call.index goes only into the field that matches the callback's kind; with CallIndex::None,
  // all three stay empty.
  switch (call_index(call.callback)) {
    case CallIndex::None:
      break;
    case CallIndex::Element:
      event.element = call.index;
      break;
    case CallIndex::Rectangle:
      event.rect = call.index;
      break;
    case CallIndex::Service:
      event.service = call.index;
      break;
  }
  // A script line of 0 or less means no script was running, so line stays empty.
  if (call.script_line > 0) event.line = call.script_line;
  return event;
}

void take_element_states(const GaugeInstance& instance, std::vector<event::ElementState>& elements) {
  using gauge_kit::ElementKind;
  // resize keeps the vector's capacity. Every field of each slot is overwritten below, including
  // fields the kind does not use, so values from an earlier call do not carry over.
  elements.resize(instance.elements().size());
  std::size_t index = 0;
  for (const ElementState& state : instance.elements()) {
    event::ElementState& taken = elements[index++];
    const gauge_kit::ElementHeader& element = state.element();
    taken.kind = element.kind;
    std::copy(std::begin(state.values), std::end(state.values), std::begin(taken.values));
    taken.image_flags = element.image_flags;
    taken.text.clear();
    if (element.kind == ElementKind::String && state.text)
      taken.text.assign(state.text.get(), strnlen(state.text.get(), state.text_size));
    taken.picture = element.kind == ElementKind::Icon ? icon_picture(state) : 0;
    const bool turns = element.kind == ElementKind::Needle || element.kind == ElementKind::Sprite;
    const bool slides = element.kind == ElementKind::Slider || element.kind == ElementKind::MovingImage;
    // Angle and offsets are zeroed for kinds that do not use them, so operator== compares them
    // consistently.
    taken.angle = turns ? state.placement.angle : 0.0;
    taken.offset_x = slides ? state.placement.dx : 0.0;
    taken.offset_y = slides ? state.placement.dy : 0.0;
  }
}

}  // namespace panel_host
