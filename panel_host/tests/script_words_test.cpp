// A script line split into its command and arguments: comments, whole or
// after a command, and quoted texts that hold what would start one.
#include "script/script_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One case: a test name, the line to split, and the command and arguments expected, both empty for
// a line that is only a comment.
struct Split {
  const char* name;
  const char* line;
  std::string command;
  std::vector<std::string> arguments;
};

// Prints the input line, so a failing case shows what was split.
void PrintTo(const Split& split, std::ostream* os) {
  *os << split.line;
}

class ScriptWords : public testing::TestWithParam<Split> {};

TEST_P(ScriptWords, SplitsCommandArgumentsAndComments) {
  const panel_host::ScriptLine line = panel_host::split_script_line(GetParam().line);
  EXPECT_EQ(line.command, GetParam().command);
  EXPECT_EQ(line.arguments, GetParam().arguments);
}

// A # starts a comment only at the start of a word outside quotes: 12#3 stays one word, and a
// quoted text comes back as one argument without its quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptWords,
    testing::ValuesIn<Split>({
        {"whole_line_comment", "# set 74 2950", "", {}},
        {"indented_comment", "   \t# note", "", {}},
        {"comment_after_a_command", "wait 0.5   # nine frames", "wait", {"0.5"}},
        {"comment_glued_to_the_blank", "set 351 6240 #g", "set", {"351", "6240"}},
        {"comment_after_a_quoted_text", "expect tooltip \"Set #1\" # done", "expect", {"tooltip", "Set #1"}},
        {"hash_inside_a_word_is_the_word", "set 74 12#3", "set", {"74", "12#3"}},
        {"command_alone", "update", "update", {}},
    }),
    [](const testing::TestParamInfo<Split>& split) { return split.param.name; });

}  // namespace
