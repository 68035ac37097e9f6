/*
 * Splits script lines into words and parses their arguments as numbers. Each parser throws
 * ScriptError that names the argument it was given.
 */
#include "script_words.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace panel_host {

// quoted runs alongside words so that each argument remembers whether it was written in quotes;
// the entry for the command word is dropped at the end.
ScriptLine split_script_line(std::string_view line) {
  ScriptLine out;
  std::vector<std::string> words;
  std::vector<bool> quoted;
  constexpr std::string_view kBlanks = " \t\r";
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t begin = line.find_first_not_of(kBlanks, at);
    if (begin == std::string_view::npos) break;
    // A word that starts with '#' starts a comment, after a command too.
    if (line[begin] == '#') break;
    if (line[begin] != '"') {
      const std::size_t end = line.find_first_of(kBlanks, begin);
      words.emplace_back(
          line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
      quoted.push_back(false);
      at = end == std::string_view::npos ? line.size() : end;
      continue;
    }
    std::string word;
    std::size_t i = begin + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
      word += line[i];
    }
    // Reaching the end of the line without a closing quote is an error.
    if (i >= line.size()) throw ScriptError("a quoted text is not closed with '\"'");
    // A closing quote must be followed by a blank or the end of the line, so "ab"cd is rejected.
    if (i + 1 < line.size() && kBlanks.find(line[i + 1]) == std::string_view::npos)
      throw ScriptError("expected a blank after the closing '\"'");
    words.push_back(std::move(word));
    quoted.push_back(true);
    at = i + 1;
  }
  if (words.empty()) return out;
  // An empty quoted text still counts as a word, so a line starting with "" is rejected here too.
  if (quoted.front()) throw ScriptError("a line starts with a command, not a quoted text");
  out.command = words.front();
  out.arguments.assign(words.begin() + 1, words.end());
  out.quoted.assign(quoted.begin() + 1, quoted.end());
  return out;
}

// from_chars takes no leading '+' and no 0x prefix. "0x10" stops after the 0, so ptr != end
// rejects it.
double parse_value(const std::string& text, const char* what) {
  if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
  // A value too large for a double, such as "1e400", gets its own message.
  if (result.ec == std::errc::result_out_of_range)
    throw ScriptError(std::string(what) + " '" + text + "' is out of range");
  // from_chars also parses spellings like "NaN" or "infinity". The isnan and isinf checks reject
  // them, so only the three exact words above give non-finite values.
  if (result.ec != std::errc() || result.ptr != end || std::isnan(value) || std::isinf(value))
    throw ScriptError(std::string(what) + " '" + text + "' is not a decimal number, nan, inf or -inf");
  return value;
}

std::int64_t parse_integer(const std::string& text, const char* what, std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  // More than two characters are needed, so a bare "0x" is parsed as decimal and fails on its 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(begin, end, value, hex ? 16 : 10);
  // from_chars takes a sign after "0x" too; "0x-5" is no number.
  const bool signed_hex = hex && begin != end && (*begin == '-' || *begin == '+');
  if (result.ec != std::errc() || result.ptr != end || begin == end || signed_hex)
    throw ScriptError(std::string(what) + " '" + text + "' is not a whole number");
  // A number too big for int64 already fails in from_chars and is reported as not a whole number;
  // the range check sees only values that fit.
  if (value < min || value > max)
    throw ScriptError(std::string(what) + " '" + text + "' must lie in " + std::to_string(min) + " ... " +
                      std::to_string(max));
  return value;
}

double parse_number(const std::string& text, const char* what) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // Hex must fit 0 ... INT64_MAX and may round when converted, for example "0x10" gives 16.0. The
  // decimal path allows fractions and nan or inf.
  if (hex) return static_cast<double>(parse_integer(text, what, 0, INT64_MAX));
  return parse_value(text, what);
}

double parse_seconds(const std::string& text, const char* what, double max) {
  const double value = parse_value(text, what);
  // The negated test also rejects NaN, which parse_value returns for "nan"; inf fails the max
  // bound.
  if (!(value >= 0.0 && value <= max))
    throw ScriptError(std::string(what) + " '" + text + "' must lie in 0 ... " +
                      std::to_string(static_cast<std::int64_t>(max)));
  return value;
}

// Both bounds are inclusive.
void expect_arguments(const ScriptLine& line, std::size_t min, std::size_t max, const char* usage) {
  if (line.arguments.size() < min || line.arguments.size() > max)
    throw ScriptError("expected '" + std::string(usage) + "'");
}

}  // namespace panel_host
