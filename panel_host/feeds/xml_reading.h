// Reading the elements of a mapping file with tinyxml2: their text, numbers
// and flags, and errors that name the file and line.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>

namespace panel_host::feeds {

class XmlReading {
 public:
  explicit XmlReading(const std::string& file) : file_(file) {}

  const std::string& file() const { return file_; }

  // Throws HostError "FILE:LINE: what".
  [[noreturn]] void fail(int line, const std::string& what) const;

  static std::string text_of(const tinyxml2::XMLElement* element);
  static std::string trimmed(std::string text);
  // The element's text as a double; anything else fails with its line.
  double number(const tinyxml2::XMLElement* element) const;
  // true/1 or false/0.
  bool flag(const tinyxml2::XMLElement* element) const;
  // A whole number from 0 to 2^32-1, decimal or 0x hexadecimal.
  std::uint32_t unsigned_number(const tinyxml2::XMLElement* element) const;
  // The one child `tag` of `parent`, or null; a second one fails.
  const tinyxml2::XMLElement* only_child(const tinyxml2::XMLElement* parent, const char* tag,
                                         const std::string& owner) const;

 private:
  const std::string& file_;
};

}  // namespace panel_host::feeds
