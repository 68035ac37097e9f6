/*
 * Chooses the Cairo font faces that text is drawn with, and makes file text safe for Cairo.
 * FontLibrary::face maps a gauge face name to one of two installed families, folds the weight into
 * light, regular or bold, and asks fontconfig for the best match once per family and weight class,
 * keeping the resulting Cairo face. When fontconfig returns another family, it warns on stderr and
 * uses that match anyway. display_text re-encodes every byte that does not start well-formed UTF-8
 * as a Latin-1 character.
 */
#include "fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "common/host_error.h"

namespace panel_host {
namespace {

constexpr const char* kLiquidCrystalFamily = "DSEG7 Classic";
constexpr const char* kFallbackFamily = "DejaVu Sans Mono";

struct PatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// Three weights are enough for the faces in use: light, regular, bold.
int weight_class(std::int32_t weight) {
  // For example, weights 100 to 300 are light, 400 and 500 are regular, and 600 and above are
  // bold.
  if (weight <= 300) return FC_WEIGHT_LIGHT;
  if (weight >= 600) return FC_WEIGHT_BOLD;
  return FC_WEIGHT_REGULAR;
}

// Tells whether fontconfig's match is the family asked for rather than a substitute.
bool same_family(FcPattern* pattern, const char* family) {
  FcChar8* found = nullptr;
  return FcPatternGetString(pattern, FC_FAMILY, 0, &found) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(found), family) == 0;
}

// The pattern is filled in with the configuration's rules and then the defaults, as fontconfig
// needs before matching. A failed match yields a null pattern.
Pattern match(const char* family, int weight) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// The length of the well-formed UTF-8 sequence at the start of `text`; 0 when there is none.
std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // ASCII takes one byte. Leads 0x80 to 0xC1 are continuation bytes or would start overlong
  // two-byte forms, and leads from 0xF5 up would pass U+10FFFF, so all of these give 0.
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  // A sequence cut off by the end of the text is not well formed.
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
    return 0;
  return length;
}

}  // namespace

// Copies valid sequences unchanged and turns each other byte into the two-byte UTF-8 form of that
// Latin-1 code point. Byte 0xE9 becomes 0xC3 0xA9, and a lone 0x80 becomes 0xC2 0x80. Every such
// byte is at least 0x80, so the result is always valid UTF-8.
std::string display_text(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    if (const std::size_t length = utf8_sequence(text)) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      const auto latin1 = static_cast<unsigned char>(text.front());
      out.push_back(static_cast<char>(0xC0 | latin1 >> 6));
      out.push_back(static_cast<char>(0x80 | (latin1 & 0x3F)));
      text.remove_prefix(1);
    }
  }
  return out;
}

// Drops the static state of both libraries. Every FontLibrary face and every Cairo object must
// already be gone, and neither library may be used afterwards.
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

const char* installed_family(const char* face) {
  if (std::strcmp(face, "Quartz") == 0 || std::strcmp(face, "Glass Gauge") == 0) return kLiquidCrystalFamily;
  return kFallbackFamily;
}

// Faces are cached by installed family and weight class rather than by the name passed in, so
// every name that maps to one family shares its faces. A null match is retried with the generic
// monospace family. Cairo reports a bad face through its status, which is checked before the face
// is stored.
cairo_font_face_t* FontLibrary::face(const char* name, std::int32_t weight) {
  const char* family = installed_family(name);
  const int wanted = weight_class(weight);
  const auto key = std::make_pair(std::string(family), wanted);
  if (const auto found = faces_.find(key); found != faces_.end()) return found->second.get();
  Pattern matched = match(family, wanted);
  if (!matched || !same_family(matched.get(), family)) {
    std::cerr << "panel-host: font \"" << family << "\" is not installed (Debian: "
              << (family == kLiquidCrystalFamily ? "fonts-dseg" : "fonts-dejavu-core")
              << "); using the nearest match\n";
    if (!matched) matched = match("monospace", wanted);
  }
  if (!matched) throw HostError(std::string("no font found for \"") + name + "\"");
  FontFace created(cairo_ft_font_face_create_for_pattern(matched.get()));
  if (cairo_font_face_status(created.get()) != CAIRO_STATUS_SUCCESS)
    throw HostError(std::string("cannot load the font for \"") + name + "\"");
  return (faces_[key] = std::move(created)).get();
}

}  // namespace panel_host
