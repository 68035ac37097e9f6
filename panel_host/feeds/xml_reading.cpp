/*
 * Reads typed values from the elements of a mapping file: each reader trims the element's text,
 * parses all of it, and on any leftover or bad text calls fail, which throws a HostError naming
 * the file and the element's line. A caller gets a value or an exception, never a default.
 */
#include "xml_reading.h"

#include <charconv>
#include <string_view>

#include "common/host_error.h"

namespace panel_host::feeds {

void XmlReading::fail(int line, const std::string& what) const {
  throw HostError(file_ + ":" + std::to_string(line) + ": " + what);
}

std::string XmlReading::text_of(const tinyxml2::XMLElement* element) {
  // GetText gives null for an element with no text; that is read as the empty string, which number
  // and unsigned_number then refuse.
  const char* text = element->GetText();
  return text ? text : "";
}

std::string XmlReading::trimmed(std::string text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

double XmlReading::number(const tinyxml2::XMLElement* element) const {
  const std::string text = trimmed(text_of(element));
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars must use up the whole trimmed text, so "1.5 m" stops at the space and fails, and a
  // leading '+' is not accepted either.
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end)
    fail(element->GetLineNum(), "<" + std::string(element->Name()) + "> '" + text + "' is not a number");
  return value;
}

bool XmlReading::flag(const tinyxml2::XMLElement* element) const {
  const std::string text = trimmed(text_of(element));
  // Only these exact spellings count: "TRUE" or "yes" fails.
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  fail(element->GetLineNum(), "<" + std::string(element->Name()) + "> '" + text + "' is not true or false");
}

std::uint32_t XmlReading::unsigned_number(const tinyxml2::XMLElement* element) const {
  const std::string text = trimmed(text_of(element));
  std::string_view digits = text;
  int base = 10;
  // "0x1F" reads as 31; "0x" alone leaves no digits and fails, and from_chars refuses "-1" and the
  // out-of-range "4294967296".
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, value, base);
  if (digits.empty() || result.ec != std::errc() || result.ptr != end)
    fail(element->GetLineNum(), "<" + std::string(element->Name()) + "> '" + text +
                                    "' is not a whole number (decimal or 0x hexadecimal)");
  return value;
}

const tinyxml2::XMLElement* XmlReading::only_child(const tinyxml2::XMLElement* parent, const char* tag,
                                                   const std::string& owner) const {
  const tinyxml2::XMLElement* child = parent->FirstChildElement(tag);
  // The first match is returned; a second one with the same tag fails at its own line, so the
  // message points at the duplicate.
  if (child)
    if (const tinyxml2::XMLElement* second = child->NextSiblingElement(tag))
      fail(second->GetLineNum(), owner + " has a second <" + tag + ">");
  return child;
}

}  // namespace panel_host::feeds
