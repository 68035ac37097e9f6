/*
 * Reads up to '\n' byte by byte from the stream buffer, dropping the newline; a last line without
 * one still counts, and more than longest characters throws LineTooLong.
 */
#include "text_lines.h"

namespace panel_host {

bool read_text_line(std::istream& in, std::string& text, std::size_t longest) {
  text.clear();
  // The sentry with noskipws true keeps leading blanks in the line.
  const std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf* source = in.rdbuf();
  for (;;) {
    const int next = source->sbumpc();
    if (next == std::char_traits<char>::eof()) {
      in.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
      return !text.empty();
    }
    if (next == '\n') return true;
    if (text.size() == longest) throw LineTooLong(longest);
    text.push_back(static_cast<char>(next));
  }
}

}  // namespace panel_host
