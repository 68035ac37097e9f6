// Driving gauges in-process: lifecycle order, sources, text buffers and the
// trees the element-list services are handed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "session/sound_ledger.h"

namespace {

using panel_host::GaugeInstance;
using panel_host::Host;

// Each test gets a fresh Host with the probe module loaded, and leaves both for the fixture to
// destroy at the end of the test.
class ProbeGauge : public testing::Test {
 protected:
  // Reads the probe's exported ProbeLog buffer as a C string; the probe appends a token to it for
  // each service or callback the host makes it run.
  std::string log() const {
    return static_cast<const char*>(gauge_platform::find_data(module.library(), "ProbeLog"));
  }
  // Writing a terminator at the first byte empties the log, so the next expectation sees only the
  // calls made after this point.
  void clear_log() { static_cast<char*>(gauge_platform::find_data(module.library(), "ProbeLog"))[0] = '\0'; }

  Host host;
  // Initialised from host, so host must stay declared above it: members are built in declaration
  // order.
  panel_host::LoadedModule& module = host.load(PROBE_MODULE);
};

// Clearing the log between steps ties each expected token run to one host action: creation gives
// s0 to s5, update brackets the needle callback with s6 and s7, draw gives s10 s11, kill gives
// s12.
TEST_F(ProbeGauge, ServiceCallbackHearsInstallUpdateDrawAndKillInOrder) {
  GaugeInstance& instance = host.create(module, module.gauge("Probe"));
  EXPECT_EQ(log(), "s0 s1 s2 s3 s4 s5");
  clear_log();
  instance.update();
  EXPECT_EQ(log(), "s6 needle s7");
  clear_log();
  instance.draw();
  EXPECT_EQ(log(), "s10 s11");
  clear_log();
  instance.kill();
  EXPECT_EQ(log(), "s12");
  EXPECT_FALSE(instance.alive());
}

TEST_F(ProbeGauge, SourceWithoutVariableStillGetsItsCallbackAndReadsZero) {
  GaugeInstance& instance = host.create(module, module.gauge("Probe"));
  // Id 0 is ignored, so the 100.0 the needle holds comes from the probe's callback and not from
  // the 55 written here.
  host.variables().set(0, 55.0);  // id 0 is no variable and cannot be set
  instance.update();
  // Element 1 of the probe's list is the needle; the kind check guards against the list order
  // changing.
  const panel_host::ElementState& needle = instance.elements()[1];
  ASSERT_EQ(needle.element().kind, gauge_kit::ElementKind::Needle);
  EXPECT_DOUBLE_EQ(needle.values[0], 100.0);
}

// The string element's buffer is exactly text_size bytes: 123456 has six digits, but five bytes
// hold only "1234" and its terminator.
TEST_F(ProbeGauge, TextBufferHoldsExactlyTheCharacterCount) {
  GaugeInstance& instance = host.create(module, module.gauge("Probe"));
  host.variables().set(5, 123456.0);
  instance.update();
  const panel_host::ElementState& text = instance.elements()[2];
  ASSERT_EQ(text.element().kind, gauge_kit::ElementKind::String);
  EXPECT_EQ(text.text_size, 5u);
  EXPECT_STREQ(text.text.get(), "1234");
}

// Setting variable 8 between the two updates shows each instance keeps its own element values;
// numbers count from 1 in creation order.
TEST_F(ProbeGauge, InstancesKeepTheirOwnResults) {
  GaugeInstance& first = host.create(module, module.gauge("Probe"));
  host.variables().set(8, 3.0);
  first.update();
  GaugeInstance& second = host.create(module, module.gauge("Probe"));
  host.variables().set(8, 9.0);
  second.update();
  EXPECT_DOUBLE_EQ(first.elements()[3].values[0], 3.0);
  EXPECT_DOUBLE_EQ(second.elements()[3].values[0], 9.0);
  EXPECT_EQ(first.number(), 1);
  EXPECT_EQ(second.number(), 2);
}

class Corvel1Header : public testing::TestWithParam<const char*> {};

// Runs over every Corvel1 gauge listed at the end of the file; each of the seven services in a
// full lifecycle must get the gauge's own first element as its root.
TEST_P(Corvel1Header, RoutinesHandTheServicesTheirOwnHeadersTree) {
  Host host;
  panel_host::LoadedModule& module = host.load(CORVEL1_MODULE);
  gauge_kit::GaugeHeader& gauge = module.gauge(GetParam());
  GaugeInstance& instance = host.create(module, gauge);
  instance.update();
  instance.draw();
  instance.kill();
  const std::string expected[] = {"query", "install", "initialise", "generate", "update", "draw", "kill"};
  ASSERT_EQ(host.service_calls().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(host.service_calls()[i].service, expected[i]);
    EXPECT_EQ(host.service_calls()[i].root, gauge.element_list[0]) << expected[i];
  }
  // Install and generate hand on the host's value, the instance number.
  EXPECT_EQ(host.service_calls()[1].value, 1u);
  // Entries 1 and 3 are install and generate; value 1 is the number of the only instance created
  // here.
  EXPECT_EQ(host.service_calls()[3].value, 1u);
}

// A long session keeps flat memory: the service log holds only the latest
// calls, and a killed instance gives back its element states.
TEST(LongSession, ServiceLogKeepsTheLatestCallsInOrder) {
  Host host;
  panel_host::LoadedModule& module = host.load(CORVEL1_MODULE);
  gauge_kit::GaugeHeader& gauge = module.gauge("Altimetro");
  GaugeInstance& instance = host.create(module, gauge);
  // Three times the capacity makes the log wrap at least twice, dropping the creation services and
  // the oldest updates, so only updates and then kill remain.
  constexpr std::size_t kUpdates = 3 * panel_host::ServiceCallLog::kCapacity;
  for (std::size_t i = 0; i < kUpdates; ++i) instance.update();
  instance.kill();
  const panel_host::ServiceCallLog& calls = host.service_calls();
  ASSERT_EQ(calls.size(), panel_host::ServiceCallLog::kCapacity);
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_STREQ(calls[i].service, "update") << i;
  EXPECT_STREQ(calls[calls.size() - 1].service, "kill");
  EXPECT_EQ(calls[calls.size() - 1].root, gauge.element_list[0]);
}

// A killed instance empties its elements but stays reachable by its number; only live_instances
// leaves it out.
TEST_F(ProbeGauge, KilledInstanceReleasesItsElementsAndKeepsItsNumber) {
  GaugeInstance& first = host.create(module, module.gauge("Probe"));
  GaugeInstance& second = host.create(module, module.gauge("Probe"));
  ASSERT_FALSE(first.elements().empty());
  first.kill();
  EXPECT_TRUE(first.elements().empty());
  EXPECT_EQ(host.instance(1), &first);
  EXPECT_FALSE(host.instance(1)->alive());
  EXPECT_EQ(host.live_instances(), std::vector<GaugeInstance*>{&second});
  // The survivor still drives its own text buffer.
  host.variables().set(5, 42.0);
  second.update();
  // 42 fits the five-byte buffer whole, unlike the truncated value in the text-buffer test.
  EXPECT_STREQ(second.elements()[2].text.get(), "42");
}

// Three ticks on the repeating region send three events; the second press hits the other region
// and sends one, and key_events then holds that one alone.
TEST_F(ProbeGauge, KeyEventsHoldOnlyWhatTheLatestPressSent) {
  GaugeInstance& instance = host.create(module, module.gauge("Probe"));
  instance.press(40, 140, 3);
  const panel_host::MouseOutcome outcome = instance.press(58, 138, 1);
  ASSERT_EQ(host.key_events().size() - outcome.first_key_event, 1u);
  EXPECT_EQ(host.key_events()[outcome.first_key_event].id, 0x1235u);
  EXPECT_EQ(host.key_events().size(), 1u);
}

// The sound library is hidden by the host alone: the module is loaded from a
// private copy, with no GaugeSound beside it; no environment variable counts.
TEST(SoundLibrary, HiddenByLoadingTheModuleFromAPrivateFolder) {
  // The sound ledger counts for the whole process, so loads are compared with their value before
  // the test, not with zero.
  const int loads_before = panel_host::sound_ledger().loads;
  std::filesystem::path folder;
  {
    Host host;
    host.hide_sound_library(true);
    panel_host::LoadedModule& module = host.load(OMBRA_MODULE);
    EXPECT_EQ(module.path(), OMBRA_MODULE);
    const std::filesystem::path copy = module.library_path();
    folder = copy.parent_path();
    EXPECT_NE(folder, std::filesystem::path(OMBRA_MODULE).parent_path());
    EXPECT_TRUE(std::filesystem::is_regular_file(copy));
    // The folder's first entry is the copy.
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path(), copy);  // the copy alone
    host.create(module, module.gauge("ID_Ombra_Group")).update();
    EXPECT_EQ(panel_host::sound_ledger().loads, loads_before);
    host.unload(module);
    // Unloading the module removes its private folder.
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
  EXPECT_EQ(panel_host::sound_ledger().loads, loads_before);
}

TEST(SoundLibrary, ModulesReadNoEnvironmentVariable) {
  ::setenv("GAUGE_PLATFORM_HIDDEN_LIBRARIES", "GaugeSound", 1);
  const int loads_before = panel_host::sound_ledger().loads;
  {
    Host host;
    panel_host::LoadedModule& module = host.load(OMBRA_MODULE);
    // Every module runs from a private copy; the sound library is found beside it.
    EXPECT_NE(module.library_path(), module.path());
    host.create(module, module.gauge("ID_Ombra_Group")).update();
    EXPECT_EQ(panel_host::sound_ledger().loads, loads_before + 1);
  }
  ::unsetenv("GAUGE_PLATFORM_HIDDEN_LIBRARIES");
}

// With no name generator, each instance of the suite is named by its index in this list.
INSTANTIATE_TEST_SUITE_P(EveryGauge, Corvel1Header,
                         testing::Values("WiskeyBmp", "Turn", "Altimetro", "Clock", "Gmeter", "RadioCompass",
                                         "CompassNop", "Hobb"));

}  // namespace
