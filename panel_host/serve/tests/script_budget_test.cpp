// A script's frames counted before it runs: where they pass the budget.
#include "serve/script_budget.h"

#include <gtest/gtest.h>

#include <optional>

#include "net/http_message.h"

namespace {

// most is the number of frames a script may run, and line is the 1-based line whose frames first
// go beyond it, if any does.
struct Budget {
  const char* name;
  const char* script;
  std::uint64_t most;
  std::optional<int> line;  // where the frames pass `most`
};

class ScriptBudget : public testing::TestWithParam<Budget> {};

TEST_P(ScriptBudget, FindsTheLineWhereTheFramesPassIt) {
  EXPECT_EQ(panel_host::line_past_frames(GetParam().script, 18, GetParam().most), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptBudget,
    testing::ValuesIn<Budget>({
        {"waits_within", "wait 300\nwait 300\n", 10800, std::nullopt},
        {"waits_past", "set 74 1\nwait 300\nwait 300.1\n", 10800, 3},
        {"frames_and_updates_count", "frame 10000\nupdate 800\nstate\nupdate 1\n", 10800, 4},
        {"holds_count_their_ticks", "hold 1 2 10800\nclick 1 2\n", 10800, 2},
        {"crlf_lines", "wait 600\r\nwait 0.1\r\n", 10800, 2},
        {"comments_and_blanks_cost_nothing", "# wait 86400\n\nstate all\n", 0, std::nullopt},
        {"nothing_after_a_bad_line_runs", "wait 10\nfrobnicate\nwait 86400\n", 10800, std::nullopt},
        {"a_fraction_of_a_frame_below_is_not_one_more", "wait 0.3333333\nwait 0.3333333\nwait 0.3333334\n",
         18, std::nullopt},
    }),
    [](const testing::TestParamInfo<Budget>& budget) { return std::string(budget.param.name); });

TEST(ScriptBudget, TheRefusalNamesTheLineAndTheCap) {
  try {
    panel_host::check_script_budget("state\nwait 700\n", 60);
    FAIL() << "taken";
  } catch (const panel_host::net::HttpError& refusal) {
    EXPECT_EQ(refusal.status, 400);
    EXPECT_EQ(
        refusal.message,
        "line 2: the script's wait, frame, update and hold lines pass 36000 frames here; one request runs at "
        "most ten minutes of frames (36000 at 60 frames a second): send the rest in later requests");
  }
  EXPECT_NO_THROW(panel_host::check_script_budget("wait 600\n", 60));
}

}  // namespace
