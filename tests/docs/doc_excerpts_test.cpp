// The gauge author's guide quotes the example gauge rather than code of its
// own: every C++ and CMake block in docs/writing-a-gauge.md must be one of
// the example's marked excerpts ("[doc:NAME]" ... "[/doc]"), word for word,
// and every script block a part of one of its scripts. The example itself is
// built and tested with the rest, so the guide's code compiles and runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "markdown_blocks.h"

namespace {

namespace fs = std::filesystem;
using docs_tests::Block;
using docs_tests::fenced_blocks;
using docs_tests::lines_of;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << " cannot be read";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The excerpts of a source: the lines between a line holding "[doc:NAME]"
// and the next holding "[/doc]".
std::map<std::string, std::string> marked_excerpts(const std::string& source) {
  std::map<std::string, std::string> excerpts;
  std::string name;
  std::string text;
  for (const std::string& line : lines_of(source)) {
    const std::size_t open = line.find("[doc:");
    if (open != std::string::npos) {
      name = line.substr(open + 5, line.find(']', open) - open - 5);
      text.clear();
    } else if (line.find("[/doc]") != std::string::npos && !name.empty()) {
      excerpts[name] = text;
      name.clear();
    } else if (!name.empty()) {
      text += line + "\n";
    }
  }
  return excerpts;
}

// Excerpts of the sources are named "file:NAME"; each script is one excerpt.
std::map<std::string, std::string> example_excerpts() {
  std::map<std::string, std::string> all;
  const fs::path example = EXAMPLE_DIR;
  for (const char* source : {"src/first_gauge.cpp", "CMakeLists.txt"})
    for (auto& [name, text] : marked_excerpts(read_file(example / source)))
      all[std::string(source) + ":" + name] = text;
  return all;
}

TEST(WritingAGauge, EveryCodeBlockIsAMarkedExcerptOfTheExample) {
  const std::map<std::string, std::string> excerpts = example_excerpts();
  ASSERT_GE(excerpts.size(), 5u) << "the example lost its [doc:...] markers";
  std::map<std::string, int> quoted;
  for (const Block& block : fenced_blocks(read_file(GUIDE))) {
    if (block.language != "cpp" && block.language != "cmake") continue;
    bool found = false;
    for (const auto& [name, text] : excerpts)
      if (text == block.text) {
        found = true;
        ++quoted[name];
      }
    EXPECT_TRUE(found) << GUIDE << ":" << block.line << ": this " << block.language
                       << " block is not an excerpt of the example (copy it from between the markers):\n"
                       << block.text;
  }
  for (const auto& [name, text] : excerpts)
    EXPECT_EQ(quoted[name], 1) << name << " is marked in the example but quoted " << quoted[name]
                               << " times in the guide";
}

TEST(WritingAGauge, EveryScriptBlockIsPartOfAnExampleScript) {
  std::vector<std::string> scripts;
  for (const auto& entry : fs::directory_iterator(fs::path(EXAMPLE_DIR) / "tests"))
    if (entry.path().extension() == ".script") scripts.push_back(read_file(entry.path()));
  for (const Block& block : fenced_blocks(read_file(GUIDE))) {
    if (block.language != "script") continue;
    bool found = false;
    for (const std::string& script : scripts) found = found || script.find(block.text) != std::string::npos;
    EXPECT_TRUE(found) << GUIDE << ":" << block.line
                       << ": this script block is not part of an example script:\n"
                       << block.text;
  }
}

TEST(MarkedExcerpts, RunFromTheOpeningMarkerToTheClosingOne) {
  const auto excerpts = marked_excerpts("a\n// [doc:one]\nb\nc\n// [/doc]\nd\n# [doc:two]\ne\n# [/doc]\n");
  EXPECT_EQ(excerpts, (std::map<std::string, std::string>{{"one", "b\nc\n"}, {"two", "e\n"}}));
}

}  // namespace
