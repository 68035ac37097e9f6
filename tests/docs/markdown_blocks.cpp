/*
 * Splits Markdown into lines and collects fenced blocks: text after an opening "```" at column 0
 * is the language, lines up to the next "```" line are the text, and a not-run comment on the line
 * just before gives the reason.
 */
#include "markdown_blocks.h"

#include <sstream>

namespace docs_tests {
namespace {

constexpr std::string_view kNotRunOpening = "<!-- not run:";
constexpr std::string_view kCommentEnd = "-->";

// WHY of "<!-- not run: WHY -->", or "" for any other line.
std::string not_run_reason(const std::string& line) {
  if (!line.starts_with(kNotRunOpening)) return "";
  const std::size_t end = line.find(kCommentEnd);
  // Without "-->", end is npos and the reason runs to the end of the line.
  std::string reason = line.substr(kNotRunOpening.size(), end - kNotRunOpening.size());
  while (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  // A bare "<!-- not run: -->" still yields a non-empty reason.
  return reason.empty() ? "(no reason given)" : reason;
}

}  // namespace

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<Block> fenced_blocks(const std::string& markdown) {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = lines_of(markdown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("```")) continue;
    Block block{lines[i].substr(3), "", static_cast<int>(i + 1), i > 0 ? not_run_reason(lines[i - 1]) : ""};
    // An unclosed fence runs to the end of the text; the outer ++i steps past the closing fence so
    // it never opens a block.
    for (++i; i < lines.size() && !lines[i].starts_with("```"); ++i) block.text += lines[i] + "\n";
    blocks.push_back(block);
  }
  return blocks;
}

}  // namespace docs_tests
