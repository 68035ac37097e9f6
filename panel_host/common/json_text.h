// JSON text as the host prints it: one line, ", " between members and ": "
// after keys; non-finite numbers as the strings "nan", "inf", "-inf".
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace panel_host {

using Json = nlohmann::ordered_json;

Json json_number(double value);
std::string json_line(const Json& value);

// Writes that text straight into a string, member by member, for the
// messages written many times a second (a gauge's state, a frame); compact,
// without the blanks, as an event stream sends it.
class JsonText {
 public:
  enum class Style { Line, Compact };
  explicit JsonText(std::string& out, Style style = Style::Line) : out_(out), spaced_(style == Style::Line) {}

  JsonText& begin_object();
  JsonText& end_object();
  JsonText& begin_array();
  JsonText& end_array();
  // The next member's key; its value follows.
  JsonText& key(std::string_view name);

  JsonText& number(double value);  // as json_number
  JsonText& integer(std::int64_t value);
  JsonText& boolean(bool value);
  JsonText& string(std::string_view text);
  JsonText& null();
  JsonText& json(const Json& value);     // as json_line
  JsonText& raw(std::string_view json);  // a value already written as JSON text

 private:
  void separate();
  void write_string(std::string_view text);

  static constexpr int kDeepest = 32;
  std::string& out_;
  bool spaced_;
  bool first_[kDeepest] = {};
  int depth_ = 0;
  bool after_key_ = false;
};

}  // namespace panel_host
