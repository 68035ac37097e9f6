// Lines of the host's text inputs (scripts, panel.cfg), read with a bound: a
// file or pipe that never ends a line (/dev/zero, a binary file) is refused
// instead of filling memory.
#pragma once

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>

namespace panel_host {

inline constexpr std::size_t kLongestTextLine = std::size_t{1} << 20;

// Thrown for a line longer than the bound; the caller names the file and line.
class LineTooLong : public std::runtime_error {
 public:
  explicit LineTooLong(std::size_t longest)
      : std::runtime_error("the line is longer than " + std::to_string(longest) + " characters") {}
};

// As std::getline with '\n': false at the end of the input.
bool read_text_line(std::istream& in, std::string& text, std::size_t longest = kLongestTextLine);

}  // namespace panel_host
