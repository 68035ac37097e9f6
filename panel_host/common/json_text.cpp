/*
 * Writes the host's JSON text in two ways. json_line turns a whole nlohmann value into one line,
 * using ", " and ": " through the recursive append. JsonText writes members straight into a
 * caller's string, keeping one "first member" flag for each open level so that it knows when a
 * comma is due. Callers of JsonText pair each begin_object or begin_array with an end, and put a
 * key before each member's value. Non-finite numbers become the strings "nan", "inf" and "-inf" on
 * both paths.
 */
#include "json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace panel_host {
namespace {

void append(const Json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    // Keys go through Json(key).dump() so that they are quoted and escaped like any string.
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += Json(key).dump();
      out += ": ";
      append(member, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i != 0) out += ", ";
      append(value[i], out);
    }
    out += ']';
  } else {
    // Scalars use nlohmann's own compact dump, with invalid UTF-8 replaced instead of thrown.
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

Json json_number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

std::string json_line(const Json& value) {
  std::string out;
  append(value, out);
  return out;
}

// Comma rule: a value right after key() takes no comma, because the key already placed it.
// Example: begin_object, key("a"), integer(1), key("b") writes {"a": 1, "b" and the comma comes
// only before "b".
void JsonText::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  if (!first_[depth_ - 1]) out_ += spaced_ ? ", " : ",";
  first_[depth_ - 1] = false;
}

JsonText& JsonText::begin_object() {
  separate();
  out_ += '{';
  // The new level starts with no member written, so its first member gets no comma.
  first_[depth_++] = true;
  return *this;
}

JsonText& JsonText::end_object() {
  // Closing writes no separator; the enclosing level's flag was already updated when the container
  // opened.
  --depth_;
  out_ += '}';
  return *this;
}

JsonText& JsonText::begin_array() {
  separate();
  out_ += '[';
  first_[depth_++] = true;
  return *this;
}

JsonText& JsonText::end_array() {
  --depth_;
  out_ += ']';
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  separate();
  write_string(name);
  out_ += spaced_ ? ": " : ":";
  after_key_ = true;
  return *this;
}

JsonText& JsonText::number(double value) {
  separate();
  if (std::isnan(value)) {
    out_ += "\"nan\"";
  } else if (std::isinf(value)) {
    out_ += value > 0 ? "\"inf\"" : "\"-inf\"";
  } else {
    char digits[64];
    // nlohmann's own formatter, so that the text is the one its dump writes.
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, static_cast<std::size_t>(end - digits));
  }
  return *this;
}

JsonText& JsonText::integer(std::int64_t value) {
  separate();
  char digits[24];
  // 24 chars hold any int64, since the longest, INT64_MIN, is 20 characters.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
  return *this;
}

JsonText& JsonText::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonText& JsonText::string(std::string_view text) {
  separate();
  write_string(text);
  return *this;
}

void JsonText::write_string(std::string_view text) {
  // Plain printable ASCII as it is; anything that needs escaping or
  // replacing through nlohmann's own dump.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (plain) {
    out_ += '"';
    out_ += text;
    out_ += '"';
  } else {
    out_ += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

JsonText& JsonText::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonText& JsonText::raw(std::string_view json) {
  separate();
  // The text is added as given; only the separator is handled here.
  out_ += json;
  return *this;
}

JsonText& JsonText::json(const Json& value) {
  separate();
  // Spaced output needs append's ", " form, because dump with no indent writes no blanks.
  if (spaced_)
    append(value, out_);
  else
    out_ += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return *this;
}

}  // namespace panel_host
