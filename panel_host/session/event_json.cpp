/*
 * Serializes each SessionEvent alternative as JSON through JsonText's chained key and value calls.
 * event_name and write_event_members each dispatch over the variant with std::visit: Names gives
 * the event's tag and MemberWriter writes its members. write_event wraps both in one object with
 * "event" first, and event_line renders that object into a string. When a field may be absent,
 * some members are written as null and others are left out, as noted at each one.
 */
#include "event_json.h"

#include "runtime/element_tree.h"

namespace panel_host {
namespace {

using gauge_kit::ElementKind;

// A point goes out as "at": [x, y].
void write_point(JsonText& out, int x, int y) {
  out.key("at").begin_array().integer(x).integer(y).end_array();
}

// Which value members appear depends on the kind. Static images carry null, single-axis kinds one
// "value", and multi-axis kinds an object of x and y, plus angle for sprites. For example, a
// sprite with values {3, 4, 90} writes "values": {"x": 3, "y": 4, "angle": 90}.
void write_element(JsonText& out, const event::ElementState& state, int index) {
  out.begin_object().key("index").integer(index).key("kind").string(kind_name(state.kind));
  switch (state.kind) {
    case ElementKind::StaticImage:
      out.key("value").null();
      break;
    case ElementKind::Needle:
    case ElementKind::String:
    case ElementKind::Icon:
      out.key("value").number(state.values[0]);
      break;
    case ElementKind::Slider:
    case ElementKind::MovingImage:
    case ElementKind::Sprite:
      out.key("values").begin_object();
      out.key("x").number(state.values[0]).key("y").number(state.values[1]);
      if (state.kind == ElementKind::Sprite) out.key("angle").number(state.values[2]);
      out.end_object();
      break;
  }
  out.key("image_flags").integer(state.image_flags);
  // "hidden" is read from the kImageHidden bit of the flags just written, so the two members
  // always agree.
  out.key("hidden").boolean((state.image_flags & gauge_kit::kImageHidden) != 0);
  if (state.kind == ElementKind::String) out.key("text").string(state.text);
  if (state.kind == ElementKind::Icon) out.key("picture").integer(state.picture);
  // Where the host draws it.
  if (state.kind == ElementKind::Needle || state.kind == ElementKind::Sprite)
    out.key("angle").number(state.angle);
  // Sliders and moving images add the offset the host draws them at as [x, y], which is separate
  // from the gauge's own values.
  if (state.kind == ElementKind::Slider || state.kind == ElementKind::MovingImage)
    out.key("offset").begin_array().number(state.offset_x).number(state.offset_y).end_array();
  out.end_object();
}

// Each key event becomes a two-item array [id, value], in the order sent.
void write_key_events(JsonText& out, const std::vector<KeyEvent>& events) {
  out.begin_array();
  for (const KeyEvent& sent : events) out.begin_array().integer(sent.id).integer(sent.value).end_array();
  out.end_array();
}

// The key is written in every case, with null when there is no value.
void write_optional(JsonText& out, const char* key, const std::optional<int>& value) {
  out.key(key);
  if (value)
    out.integer(*value);
  else
    out.null();
}

struct MemberWriter {
  JsonText& out;

  // Elements are numbered by their position in the instance's list, starting at 0.
  void operator()(const event::InstanceState& state) const {
    out.key("instance").integer(state.instance).key("elements").begin_array();
    int index = 0;
    for (const event::ElementState& element : state.elements) write_element(out, element, index++);
    out.end_array();
  }
  void operator()(const event::Click& click) const {
    // An unset instance is left out of the object entirely, whereas an unset rect is written as
    // null.
    if (click.instance) out.key("instance").integer(*click.instance);
    write_point(out, click.x, click.y);
    out.key("rect");
    if (click.rect)
      out.integer(*click.rect);
    else
      out.null();
    out.key("cursor").integer(click.cursor).key("key_events");
    write_key_events(out, click.key_events);
    out.key("callbacks").integer(click.callbacks);
  }
  void operator()(const event::Hover& hover) const {
    if (hover.instance) out.key("instance").integer(*hover.instance);
    write_point(out, hover.x, hover.y);
    // tooltip_text is null when the hit has no tooltip text.
    out.key("cursor").integer(hover.cursor).key("tooltip_id").integer(hover.tooltip_id).key("tooltip_text");
    if (hover.tooltip_text)
      out.string(*hover.tooltip_text);
    else
      out.null();
  }
  void operator()(const event::Service& service) const { out.key("id").integer(service.id); }
  void operator()(const event::NewInstance& made) const { out.key("instance").integer(made.instance); }
  void operator()(const event::Sound& sound) const {
    out.key("resident").boolean(sound.resident).key("loads").integer(sound.loads);
    out.key("unloads").integer(sound.unloads).key("terminate_calls").integer(sound.terminate_calls);
  }
  // expected and actual are already Json values and are inserted unchanged.
  void operator()(const event::Expectation& expectation) const {
    out.key("line").integer(expectation.line).key("passed").boolean(expectation.passed);
    out.key("expected").json(expectation.expected).key("actual").json(expectation.actual);
  }
  // Each of element, rect, service and line appears in every fault event, as null when it does not
  // apply.
  void operator()(const event::Fault& fault) const {
    out.key("module").string(fault.module).key("gauge").string(fault.gauge);
    out.key("instance").integer(fault.instance).key("callback").string(fault.callback);
    write_optional(out, "element", fault.element);
    write_optional(out, "rect", fault.rect);
    write_optional(out, "service", fault.service);
    out.key("fault").string(fault.fault).key("detail").string(fault.detail);
    out.key("message").string(fault.message);
    write_optional(out, "line", fault.line);
  }
};

// These names are the values of the "event" member and must match the list documented for
// event_name.
struct Names {
  const char* operator()(const event::InstanceState&) const { return "update"; }
  const char* operator()(const event::Click&) const { return "click"; }
  const char* operator()(const event::Hover&) const { return "hover"; }
  const char* operator()(const event::Service&) const { return "service"; }
  const char* operator()(const event::NewInstance&) const { return "instance"; }
  const char* operator()(const event::Sound&) const { return "sound"; }
  const char* operator()(const event::Expectation&) const { return "expect"; }
  const char* operator()(const event::Fault&) const { return "fault"; }
};

}  // namespace

const char* event_name(const SessionEvent& event) {
  return std::visit(Names{}, event);
}

void write_event_members(JsonText& out, const SessionEvent& event) {
  std::visit(MemberWriter{out}, event);
}

void write_event(JsonText& out, const SessionEvent& event) {
  out.begin_object().key("event").string(event_name(event));
  write_event_members(out, event);
  out.end_object();
}

// Reserves 256 bytes so that most lines need no regrowth; JsonText writes into `line`, which is
// returned.
std::string event_line(const SessionEvent& event) {
  std::string line;
  line.reserve(256);
  JsonText out(line);
  write_event(out, event);
  return line;
}

}  // namespace panel_host
