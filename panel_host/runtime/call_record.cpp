/*
 * Names the host's callback kinds, tells what a call's index refers to, and builds the fixed-size
 * subject records that each CallRecord embeds. Names are copied into fixed char arrays, cut to fit
 * and zero-filled, so the record stays trivially copyable and can be copied byte for byte.
 */
#include "call_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace panel_host {
namespace {

// At most Size-1 bytes are copied and the rest is zeroed, so the array is always terminated and
// holds no stale bytes: a 100-character name in 64 bytes keeps its first 63 characters.
template <std::size_t Size>
void copy_cut(char (&out)[Size], const std::string& text) {
  const std::size_t length = std::min(text.size(), Size - 1);
  std::memcpy(out, text.data(), length);
  std::memset(out + length, 0, Size - length);
}

}  // namespace

const char* callback_name(CallbackKind kind) {
  switch (kind) {
    case CallbackKind::None:
      return "none";
    case CallbackKind::LibraryLoad:
      return "library entry (loading)";
    case CallbackKind::LibraryUnload:
      return "library entry (unloading)";
    case CallbackKind::ModuleInit:
      return "module init";
    case CallbackKind::ModuleDeinit:
      return "module deinit";
    case CallbackKind::Query:
      return "query";
    case CallbackKind::Install:
      return "install";
    case CallbackKind::Initialise:
      return "initialise";
    case CallbackKind::Update:
      return "update";
    case CallbackKind::Generate:
      return "generate";
    case CallbackKind::Draw:
      return "draw";
    case CallbackKind::Kill:
      return "kill";
    case CallbackKind::Service:
      return "service";
    case CallbackKind::Needle:
      return "needle";
    case CallbackKind::String:
      return "string";
    case CallbackKind::Icon:
      return "icon";
    case CallbackKind::SliderX:
      return "slider x";
    case CallbackKind::SliderY:
      return "slider y";
    case CallbackKind::MovingImageX:
      return "moving image x";
    case CallbackKind::MovingImageY:
      return "moving image y";
    case CallbackKind::SpriteX:
      return "sprite x";
    case CallbackKind::SpriteY:
      return "sprite y";
    case CallbackKind::SpriteAngle:
      return "sprite angle";
    case CallbackKind::Mouse:
      return "mouse";
  }
  // Reached only for a value outside the enumerators, since the switch returns for each named one.
  return "unknown";
}

CallIndex call_index(CallbackKind kind) {
  if (kind == CallbackKind::Service) return CallIndex::Service;
  if (kind == CallbackKind::Mouse) return CallIndex::Rectangle;
  // This relies on the enumerator order, where Needle through SpriteAngle are exactly the element
  // callbacks.
  if (kind >= CallbackKind::Needle && kind <= CallbackKind::SpriteAngle) return CallIndex::Element;
  return CallIndex::None;
}

CallSubject CallSubject::of(const std::string& module_path, const std::string& gauge, int instance) {
  // The atomic increment gives every subject a distinct serial starting at 1, even when subjects
  // are made on several threads.
  static std::atomic<std::uint64_t> made = 0;
  CallSubject subject{};
  subject.serial = ++made;
  // Only the file name without directory or extension is kept: "/x/y/fuel.so" becomes "fuel".
  copy_cut(subject.module, std::filesystem::path(module_path).stem().string());
  copy_cut(subject.gauge, gauge);
  subject.instance = instance;
  return subject;
}

}  // namespace panel_host
