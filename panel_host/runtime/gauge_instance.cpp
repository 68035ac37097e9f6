/*
 * Drives one gauge instance through create, update, draw and kill. A version 700 header is driven
 * through its seven routines; any other header gets a fixed sequence of ids through its service
 * callback. The constructor flattens the element tree into one host-side ElementState per element.
 * Install, initialise, update and kill steps then fill, reset, refresh and release that state,
 * either directly here or when the module calls the host's service table. Every call into module
 * code goes through call() with this instance's subject, and each lifecycle step pushes a
 * Host::Driving marker so those service calls can find this instance.
 */
#include "gauge_instance.h"

#include <algorithm>
#include <cmath>

#include "common/host_error.h"
#include "gauge_kit/conversions.h"
#include "host.h"
#include "loaded_module.h"
#include "module_calls.h"
#include "mouse_regions.h"

namespace panel_host {
namespace {

using namespace gauge_kit;

// The failure action of the first active key the element lists, or -1.
int failure_action(const ElementHeader& element, const std::set<std::int32_t>& failed) {
  // The failure list must end with a record whose key is 0, which stops the scan. With no list or
  // no active keys nothing is looked up.
  if (element.failures == nullptr || failed.empty()) return -1;
  for (const FailureRecord* record = element.failures; record->key != 0; ++record)
    if (failed.count(record->key) != 0) return record->action;
  return -1;
}

}  // namespace

GaugeInstance::GaugeInstance(Host& host, LoadedModule& module, GaugeHeader& gauge, int number)
    : host_(host),
      module_(module),
      gauge_(gauge),
      number_(number),
      subject_(CallSubject::of(module.path(), gauge.name, number)) {
  const std::string context = module.path() + ": gauge \"" + gauge.name + "\"";
  // One ElementState per flattened tree entry, in that order. An element's position in elements_
  // is the index element_value puts in the call record.
  for (const TreeEntry& entry : flatten_tree(root(), context)) elements_.push_back({.entry = entry});
  // With no bitmap size, press() hit-tests against a 0 by 0 gauge.
  size_ = bitmap_size(module.library(), root()->bitmap_id);
  // Only version 700 headers are checked here. Other versions rely on service_callback, which
  // call_service skips when it is null.
  if (gauge.version == kHeaderVersion700 &&
      (gauge.query == nullptr || gauge.install == nullptr || gauge.initialise == nullptr ||
       gauge.update == nullptr || gauge.generate == nullptr || gauge.draw == nullptr ||
       gauge.kill == nullptr))
    throw HostError(context + ": a version 700 header needs all seven lifecycle routines");
}

GaugeInstance::~GaugeInstance() {
  // kill() frees the element state and clears alive_ before it rethrows, so dropping the fault
  // here still leaves nothing behind.
  try {
    if (alive_) kill();
  } catch (const GaugeFault&) {
    // The instance is gone; the fault was its last word.
  }
}

template <class Body>
auto GaugeInstance::call(CallbackKind kind, int index, Body body) -> decltype(body()) {
  // The result type follows the body's, which lets element callbacks return their double through
  // the guarded call.
  return module_.calls().call(module_, subject_, kind, index, body);
}

bool GaugeInstance::faulted() const {
  // The fault belongs to the module, so one faulting instance makes every instance of the same
  // module report faulted.
  return module_.fault() != nullptr;
}

void GaugeInstance::create() {
  // This is set before any module call, so a fault during create still leaves kill() or the
  // destructor to release the element state.
  alive_ = true;
  // While this lives, service-table calls made by the module resolve to this instance through
  // Host::instance_for_root.
  Host::Driving driving(host_, *this);
  if (gauge_.version == kHeaderVersion700) {
    // The instance number is the value handed to install and generate.
    const auto value = static_cast<std::uint32_t>(number_);
    call(CallbackKind::Query, -1, [this] { gauge_.query(); });
    call(CallbackKind::Install, -1, [this, value] { gauge_.install(value); });
    call(CallbackKind::Initialise, -1, [this] { gauge_.initialise(); });
    call(CallbackKind::Generate, -1, [this, value] { gauge_.generate(value); });
  } else {
    // Ids 0 to 5 are sent in order. The host installs elements just before id 1 and initialises
    // them just before id 2, so the module's handling of id 1 onward finds buffers and placements
    // ready.
    for (std::uint32_t id = service_id::kInstallFirst; id <= service_id::kInstallLast; ++id) {
      if (id == 1) install_elements();
      if (id == 2) initialise_elements();
      call_service(id);
    }
  }
  // A module that never asked for the install step still gets its buffers.
  if (!installed_) install_elements();
}

void GaugeInstance::update() {
  Host::Driving driving(host_, *this);
  if (gauge_.version == kHeaderVersion700) {
    call(CallbackKind::Update, -1, [this] { gauge_.update(); });
  } else {
    call_service(service_id::kPreUpdate);
    // Between the pre- and post-update services the host itself refreshes every element.
    update_elements();
    call_service(service_id::kPostUpdate);
  }
  // Counts only updates whose module calls returned; a throw skips it.
  ++updates_;
}

void GaugeInstance::draw() {
  Host::Driving driving(host_, *this);
  if (gauge_.version == kHeaderVersion700) {
    call(CallbackKind::Draw, -1, [this] { gauge_.draw(); });
  } else {
    call_service(service_id::kPreDraw);
    // Version 800 draws are counted here; version 700 draws are counted only when the module calls
    // the element_list_draw service.
    count_draw();
    call_service(service_id::kPostDraw);
  }
}

void GaugeInstance::kill() {
  // Repeated calls do nothing once the instance is dead.
  if (!alive_) return;
  std::optional<GaugeFault> fault;
  // A module that has faulted is not called again; only the host-side cleanup below runs.
  if (!faulted()) {
    try {
      // The Driving marker is scoped inside the try, so it is popped before the fault is kept.
      Host::Driving driving(host_, *this);
      if (gauge_.version == kHeaderVersion700) {
        call(CallbackKind::Kill, -1, [this] { gauge_.kill(); });
      } else {
        call_service(service_id::kKill);
      }
    } catch (const GaugeFault& failed) {
      // The fault is held until cleanup is done, so the instance ends killed even when its kill
      // routine faults.
      fault = failed;
    }
  }
  kill_elements();
  alive_ = false;
  // A killed instance keeps only its number: its element states (placements,
  // dials, text buffers) go now, not when the host ends.
  std::vector<ElementState>().swap(elements_);
  if (fault) throw *fault;
}

void GaugeInstance::service(std::uint32_t id) {
  Host::Driving driving(host_, *this);
  call_service(id);
}

void GaugeInstance::call_service(std::uint32_t id) {
  // Headers without a service callback skip every service id silently. The third argument passed
  // is always 0.
  if (gauge_.service_callback == nullptr) return;
  call(CallbackKind::Service, static_cast<int>(id), [this, id] { gauge_.service_callback(&gauge_, id, 0); });
}

double GaugeInstance::element_value(CallbackKind kind, const ElementState& state, ElementCallback callback,
                                    const HostVariable& source) {
  // Without a callback the element shows its source, which update_element has just refreshed from
  // the host variables.
  if (callback == nullptr) return source.value;
  ElementHeader* element = state.entry.element;
  // The record index is the state's position in elements_ by pointer difference, so `state` must
  // be an element of elements_.
  return call(kind, static_cast<int>(&state - elements_.data()),
              [callback, element] { return callback(element); });
}

void GaugeInstance::install_elements() {
  for (ElementState& state : elements_) {
    ElementHeader& element = state.element();
    if (element.kind == ElementKind::String) {
      const std::uint32_t count = element_as<StringElement>(&element).char_count;
      // One byte beyond the character count for the terminator: a char_count of 8 gives a 9-byte
      // buffer.
      state.text_size = static_cast<std::size_t>(count) + 1;
      // make_unique of an array value-initialises it, so the buffer starts as an empty string.
      state.text = std::make_unique<char[]>(state.text_size);
    }
    if (element.kind == ElementKind::Needle) {
      // Each point's angle: the direction from the needle's position to the
      // point, in degrees clockwise from pointing right (y grows downwards).
      NeedleElement& needle = element_as<NeedleElement>(&element);
      // A needle with a null scale is skipped.
      for (std::uint32_t i = 0; needle.scale != nullptr && i < needle.scale_points; ++i) {
        NonlinearityPoint& point = needle.scale[i];
        point.angle = direction_degrees(element.position, point.x, point.y);
      }
    }
    state.placement = install_placement(element, module_.library());
  }
  // Running install again replaces each text buffer; the old one is freed by its unique_ptr.
  installed_ = true;
}

// Keeps the buffers but resets each element's values, updated flag, text and placement.
void GaugeInstance::initialise_elements() {
  for (ElementState& state : elements_) {
    state.updated = false;
    std::fill(std::begin(state.values), std::end(state.values), 0.0);
    if (state.text) state.text[0] = '\0';
    reset_placement(state.element(), state.placement);
  }
}

void GaugeInstance::update_elements() {
  // Installs lazily when no install step has run yet, so update never works on missing buffers.
  if (!installed_) install_elements();
  for (ElementState& state : elements_) update_element(state);
}

void GaugeInstance::update_element(ElementState& state) {
  ElementHeader& element = state.element();
  const int action = failure_action(element, host_.failed_keys());
  // Action 1 freezes and action 2 zeroes; -1 or any other value does neither.
  state.frozen = action == 1;
  state.zeroed = action == 2;
  // A frozen element keeps its last values, placement and updated flag; its sources are not even
  // refreshed.
  if (state.frozen) return;
  // Each listed source is refreshed first; an id the host does not hold reads 0.
  for (HostVariable* source : element_sources(element)) source->value = host_.variables().get(source->id);
  switch (element.kind) {
    case ElementKind::StaticImage:
      break;
    case ElementKind::Needle: {
      auto& needle = element_as<NeedleElement>(&element);
      state.values[0] = element_value(CallbackKind::Needle, state, needle.callback, needle.source);
      break;
    }
    case ElementKind::String: {
      auto& string = element_as<StringElement>(&element);
      // The text pointer is set to the host buffer before every string callback, so the callback
      // writes into text_size bytes the host owns.
      string.text = state.text.get();
      state.values[0] = element_value(CallbackKind::String, state, string.callback, string.sources[0]);
      // The buffer always ends within its bounds, whatever was written.
      if (state.text) state.text[state.text_size - 1] = '\0';
      break;
    }
    case ElementKind::Slider: {
      auto& slider = element_as<SliderElement>(&element);
      state.values[0] = element_value(CallbackKind::SliderX, state, slider.x_callback, slider.x_source);
      state.values[1] = element_value(CallbackKind::SliderY, state, slider.y_callback, slider.y_source);
      break;
    }
    case ElementKind::Icon: {
      auto& icon = element_as<IconElement>(&element);
      state.values[0] = element_value(CallbackKind::Icon, state, icon.callback, icon.source);
      break;
    }
    case ElementKind::MovingImage: {
      auto& image = element_as<MovingImageElement>(&element);
      state.values[0] = element_value(CallbackKind::MovingImageX, state, image.x_callback, image.x_source);
      state.values[1] = element_value(CallbackKind::MovingImageY, state, image.y_callback, image.y_source);
      break;
    }
    case ElementKind::Sprite: {
      auto& sprite = element_as<SpriteElement>(&element);
      state.values[0] = element_value(CallbackKind::SpriteX, state, sprite.x_callback, sprite.x_source);
      state.values[1] = element_value(CallbackKind::SpriteY, state, sprite.y_callback, sprite.y_source);
      state.values[2] =
          element_value(CallbackKind::SpriteAngle, state, sprite.angle_callback, sprite.angle_source);
      break;
    }
  }
  // A zeroed element still runs its callbacks and keeps their real values; only its placement uses
  // zeros.
  state.updated = true;
  // A zeroed element is placed as for the number 0.
  static constexpr double kZero[3] = {0.0, 0.0, 0.0};
  place_element(element, state.zeroed ? kZero : state.values, state.placement);
}

void GaugeInstance::kill_elements() {
  for (ElementState& state : elements_) {
    if (state.element().kind == ElementKind::String) {
      auto& string = element_as<StringElement>(&state.element());
      // The pointer is cleared only while it is still the host's buffer; a pointer the module set
      // itself is left alone.
      if (string.text == state.text.get()) string.text = nullptr;
    }
    state.text.reset();
    state.text_size = 0;
  }
  // Cleared so that the next update installs fresh buffers.
  installed_ = false;
}

MouseOutcome GaugeInstance::press(int x, int y, int ticks) {
  MouseOutcome outcome;
  // The list holds what this press sends; earlier events are dropped, so that
  // it never grows over a long session.
  host_.key_events().clear();
  // The list was just emptied, so this press's events start at 0.
  outcome.first_key_event = 0;
  const BitmapSize size = size_.value_or(BitmapSize{0, 0});
  const MouseHit hit = hit_test(gauge_.mouse_rects, size.width, size.height, x, y, kLeftButtonEvent);
  outcome.rect = hit.rect;
  outcome.cursor = hit.cursor;
  // With no region hit, the outcome carries the negative rect index from the hit test and nothing
  // acts.
  if (hit.rect < 0) return outcome;
  const MouseRect& rect = gauge_.mouse_rects[hit.rect];
  const bool repeats = (rect.mouse_flags & kMouseRepeatBit) != 0;
  // A repeating region acts `ticks` times with a minimum of one, so 5 ticks give 5 actions and 0
  // gives 1. A non-repeating region acts once whatever `ticks` is.
  const int actions = repeats ? std::max(ticks, 1) : 1;
  Host::Driving driving(host_, *this);
  for (int i = 0; i < actions; ++i) {
    // A region with a key event sends it with value 0 and its callback is not called.
    if (rect.key_event != 0) {
      host_.key_events().push_back({rect.key_event, 0});
    } else if (rect.target.callback != nullptr) {
      // The point is rebuilt on each pass, so a callback that changes it does not move the next
      // action.
      PixelPoint point{x, y};
      const MouseCallback callback = rect.target.callback;
      const std::uint32_t flags = rect.mouse_flags;
      call(CallbackKind::Mouse, hit.rect, [callback, &point, flags] { return callback(&point, flags); });
      ++outcome.callbacks;
    }
  }
  return outcome;
}

}  // namespace panel_host
