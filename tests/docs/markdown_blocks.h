// The fenced blocks of a Markdown text, as the docs tests read them.
#pragma once

#include <string>
#include <vector>

namespace docs_tests {

struct Block {
  std::string language;  // the fence's info string: "sh", "script", "text", "" ...
  std::string text;      // its lines, each with its line end
  int line;              // where the fence opens, from 1
  std::string not_run;   // why, when the line before says <!-- not run: WHY -->
};

std::vector<Block> fenced_blocks(const std::string& markdown);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace docs_tests
