/*
 * Compares names ignoring ASCII case, one byte at a time through tolower; std::equal with four
 * iterators returns false when the lengths differ.
 */
#include "names.h"

#include <algorithm>
#include <cctype>

namespace panel_host {

bool same_without_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool ends_without_case(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() && same_without_case(name.substr(name.size() - tail.size()), tail);
}

}  // namespace panel_host
