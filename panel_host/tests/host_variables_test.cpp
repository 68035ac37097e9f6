// The host's variables: bounded in number, and listing what was set since a
// recorder last looked, so that recording costs what changed.
#include <gtest/gtest.h>

#include <vector>

#include "common/host_error.h"
#include "runtime/host.h"

namespace {

using panel_host::HostVariables;

TEST(HostVariables, KeepAtMostTheirBoundOfIdsAndStillTakeValues) {
  HostVariables variables;
  for (std::uint32_t id = 1; id <= HostVariables::kMostVariables; ++id) variables.set(id, 1);
  EXPECT_EQ(variables.size(), HostVariables::kMostVariables);
  try {
    variables.set(4'000'000'000u, 1);
    FAIL() << "one variable more was kept";
  } catch (const panel_host::HostError& error) {
    EXPECT_EQ(std::string(error.what()),
              "variable 4000000000: the host keeps at most 65536 variables, and they are all set");
  }
  EXPECT_EQ(variables.get(4'000'000'000u), 0.0);
  variables.set(7, 2.5);  // an id it holds
  EXPECT_EQ(variables.get(7), 2.5);
  variables.set(0, 9);  // names no variable
  EXPECT_EQ(variables.get(0), 0.0);
}

TEST(HostVariables, ListTheIdsSetSinceTakenOnceEachInOrder) {
  HostVariables variables;
  std::vector<std::uint32_t> set;
  variables.set(74, 1);
  variables.set(5, 2);
  variables.set(74, 3);
  variables.take_set(set);
  EXPECT_EQ(set, (std::vector<std::uint32_t>{74, 5}));
  variables.take_set(set);
  EXPECT_TRUE(set.empty());
  variables.set(5, 2);  // the same value is set all the same
  variables.take_set(set);
  EXPECT_EQ(set, std::vector<std::uint32_t>{5});
}

TEST(HostVariables, ReplacedListEveryIdEitherHeld) {
  HostVariables start;
  start.set(74, 100);
  start.set(76, 29.92);
  HostVariables live;
  live.set(74, 5000);
  live.set(900, 1);
  std::vector<std::uint32_t> set;
  live.take_set(set);
  live.replace_with(start);
  live.take_set(set);
  EXPECT_EQ(set, (std::vector<std::uint32_t>{74, 76, 900}));
  EXPECT_EQ(live.get(74), 100);
  EXPECT_EQ(live.get(900), 0) << "gone with the replaced values";
  EXPECT_FALSE(live.holds(900));
}

}  // namespace
