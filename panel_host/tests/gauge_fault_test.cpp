// Guarded calls into modules, in the host itself: a fault names its call in
// the record and costs the faulted module only; the record can live where
// another process reads it; modules run from private copies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "runtime/host.h"
#include "session/sound_ledger.h"

namespace {

namespace fs = std::filesystem;
using panel_host::CallbackKind;
using panel_host::CallRecord;
using panel_host::FaultKind;
using panel_host::GaugeFault;
using panel_host::GaugeInstance;
using panel_host::Host;
using panel_host::LoadedModule;

// The fault of `step`, which must throw one.
template <class Step>
std::optional<GaugeFault> fault_of(Step step) {
  try {
    step();
  } catch (const GaugeFault& fault) {
    return fault;
  }
  return std::nullopt;
}

TEST(GuardedCall, ACrashNamesTheCallAndCostsItsModuleOnly) {
  Host host;
  LoadedModule& faulty = host.load(FAULT_PROBE_MODULE);
  const int* deinits =
      static_cast<const int*>(gauge_platform::find_data(faulty.library(), "FaultProbeDeinits"));
  ASSERT_NE(deinits, nullptr);
  LoadedModule& probe = host.load(PROBE_MODULE);
  GaugeInstance& dial = host.create(faulty, faulty.gauge("Dial"));
  GaugeInstance& other = host.create(probe, probe.gauge("Probe"));
  host.calls().set_script_line(12);
  host.variables().set(1, 1);
  const std::optional<GaugeFault> fault = fault_of([&] { dial.update(); });
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind(), FaultKind::Crashed);
  EXPECT_EQ(fault->detail(), "SIGSEGV");
  const CallRecord& call = fault->call();
  EXPECT_STREQ(call.subject.module, "FaultProbe");
  EXPECT_STREQ(call.subject.gauge, "Dial");
  EXPECT_EQ(call.subject.instance, 1);
  EXPECT_EQ(call.callback, CallbackKind::Needle);
  EXPECT_EQ(call.index, 1);
  EXPECT_EQ(call.script_line, 12);
  EXPECT_EQ(call.clock.active, 0u);

  // The faulted module is not called again, and no longer driven; the others are.
  host.variables().set(1, 0);
  EXPECT_STREQ(fault_of([&] { dial.update(); })->what(), fault->what());
  EXPECT_TRUE(dial.faulted());
  EXPECT_EQ(host.live_instances(), std::vector<GaugeInstance*>{&other});
  other.update();
  EXPECT_EQ(other.updates(), 1);
  // Unloading it kills its instances without calling their kill routines
  // and does not call module deinit; its library stays mapped.
  host.unload(faulty);
  EXPECT_EQ(*deinits, 0);
}

TEST(GuardedCall, AnExceptionLeavesTheHostAsItWas) {
  Host host;
  LoadedModule& faulty = host.load(FAULT_PROBE_MODULE);
  GaugeInstance& classic = host.create(faulty, faulty.gauge("Classic"));
  host.variables().set(1, 2);
  // Thrown by a callback the update routine reached through the service table.
  const std::optional<GaugeFault> fault = fault_of([&] { classic.update(); });
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind(), FaultKind::Threw);
  EXPECT_EQ(fault->detail(), "std::runtime_error: the dial broke");
  EXPECT_EQ(fault->call().callback, CallbackKind::Needle);
  EXPECT_EQ(fault->call().index, 2);
  // The host drives nothing and calls the next module as usual.
  EXPECT_EQ(host.driving(), nullptr);
  LoadedModule& probe = host.load(PROBE_MODULE);
  host.create(probe, probe.gauge("Probe")).update();
  // The record names the last call: the probe's post-update service.
  EXPECT_EQ(host.calls().record().callback, CallbackKind::Service);
  EXPECT_EQ(host.calls().record().index, 7);
  EXPECT_STREQ(host.calls().record().subject.module, "HostProbe");
}

// A fault deep in a call (in a callback the update routine reached through
// the host's services, or in the routine itself) leaves the host's own stack
// and state fit to go on.
struct DeepFault {
  const char* name;
  std::uint32_t variable;  // 1: the needle callback, 4: the update routine
  double fault;            // as FaultProbe numbers them
  const char* detail;
};

class HostAfterAFault : public testing::TestWithParam<DeepFault> {};

TEST_P(HostAfterAFault, GoesOn) {
  Host host;
  host.calls().set_timeout(0.2);
  LoadedModule& faulty = host.load(FAULT_PROBE_MODULE);
  GaugeInstance& classic = host.create(faulty, faulty.gauge("Classic"));
  host.variables().set(GetParam().variable, GetParam().fault);
  ASSERT_EQ(fault_of([&] { classic.update(); })->detail(), GetParam().detail);
  LoadedModule& corvel1 = host.load(CORVEL1_MODULE);
  for (const char* name : {"Altimetro", "Clock", "Turn", "Gmeter"}) {
    GaugeInstance& instance = host.create(corvel1, corvel1.gauge(name));
    for (int pass = 0; pass < 20; ++pass) {
      instance.update();
      instance.draw();
    }
    EXPECT_EQ(instance.updates(), 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, HostAfterAFault,
                         testing::Values(DeepFault{"NestedCrash", 1, 1, "SIGSEGV"},
                                         DeepFault{"NestedThrow", 1, 2, "std::runtime_error: the dial broke"},
                                         DeepFault{"NestedHang", 1, 3, "0.2 s"},
                                         DeepFault{"StackOverflow", 4, 5, "SIGSEGV"}),
                         [](const testing::TestParamInfo<DeepFault>& fault) { return fault.param.name; });

// Instances made where others were freed are named as themselves.
TEST(CallRecord, NamesEachInstanceAsItself) {
  Host host;
  for (int round = 0; round < 4; ++round) {
    const bool probe = round % 2 == 0;
    LoadedModule& module = host.load(probe ? PROBE_MODULE : FAULT_PROBE_MODULE);
    host.create(module, module.gauge(probe ? "Probe" : "Dial")).update();
    EXPECT_STREQ(host.calls().record().subject.module, probe ? "HostProbe" : "FaultProbe");
    EXPECT_STREQ(host.calls().record().subject.gauge, probe ? "Probe" : "Dial");
    host.unload(module);
    EXPECT_STREQ(host.calls().record().subject.gauge, "");  // the unloading was the last call
  }
}

// A module reloaded after it hung (serve's hot reload) is given up on again.
TEST(GuardedCall, EveryHungCallIsGivenUp) {
  Host host;
  host.calls().set_timeout(0.05);
  host.variables().set(1, 3);
  for (int load = 0; load < 3; ++load) {
    LoadedModule& faulty = host.load(FAULT_PROBE_MODULE);
    GaugeInstance& dial = host.create(faulty, faulty.gauge("Dial"));
    EXPECT_EQ(fault_of([&] { dial.update(); })->kind(), FaultKind::TimedOut);
    host.unload(faulty);
  }
}

// What the supervising process of a worker will do: read the record from
// memory of its own while the call runs.
TEST(CallRecord, PlacedAnywhereItShowsTheCallWhileItRuns) {
  static CallRecord storage{};
  Host host;
  host.calls().place_record(storage);
  host.calls().set_timeout(0.3);
  LoadedModule& faulty = host.load(FAULT_PROBE_MODULE);
  GaugeInstance& dial = host.create(faulty, faulty.gauge("Dial"));
  host.variables().set(1, 3);  // never returns
  host.calls().set_script_line(4);
  std::atomic<bool> seen = false;
  CallRecord snapshot{};
  std::thread reader([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < give_up) {
      if (std::atomic_ref<std::uint32_t>(storage.clock.active).load() != 0 &&
          storage.callback == CallbackKind::Needle) {
        std::memcpy(&snapshot, &storage, sizeof snapshot);
        seen = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const std::uint64_t before = gauge_platform::monotonic_ms();
  const std::optional<GaugeFault> fault = fault_of([&] { dial.update(); });
  const std::uint64_t after = gauge_platform::monotonic_ms();
  reader.join();
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind(), FaultKind::TimedOut);
  EXPECT_EQ(fault->detail(), "0.3 s");
  EXPECT_GE(after - before, 300u);
  ASSERT_TRUE(seen);
  EXPECT_STREQ(snapshot.subject.module, "FaultProbe");
  EXPECT_STREQ(snapshot.subject.gauge, "Dial");
  EXPECT_EQ(snapshot.subject.instance, 1);
  EXPECT_EQ(snapshot.index, 1);
  EXPECT_EQ(snapshot.script_line, 4);
  EXPECT_EQ(snapshot.clock.timeout_ms, 300u);
  EXPECT_GE(snapshot.clock.started_ms, before);
  EXPECT_EQ(storage.clock.active, 0u);
}

// A crash in the host's own code, even inside a module's call, is not the
// module's: it ends the process as it always did.
TEST(GuardedCall, ACrashInHostCodeIsNotTheModules) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The dying host leaves its private copy in a folder of the test's.
  const fs::path temporary = fs::path(testing::TempDir()) / ("host_crash_" + std::to_string(::getpid()));
  fs::create_directories(temporary);
  auto dies = [](int status) {
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 3);
  };
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        Host host;
        LoadedModule& probe = host.load(PROBE_MODULE);
        host.calls().call(probe, probe.subject(), CallbackKind::ModuleInit, -1, [&] {
          host.calls().enter_host();
          ::raise(SIGSEGV);
        });
        std::exit(3);
      },
      dies, "");
  fs::remove_all(temporary);
}

// A module file rewritten in place while it runs (cp, a build writing into
// it) changes nothing: the host runs its own copy.
TEST(PrivateCopy, AModuleOverwrittenInPlaceKeepsRunning) {
  const fs::path folder = fs::path(testing::TempDir()) / ("private_copy_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path module = folder / "Corvel1.gau";
  fs::copy_file(CORVEL1_MODULE, module, fs::copy_options::overwrite_existing);
  {
    Host host;
    LoadedModule& loaded = host.load(module.string());
    EXPECT_NE(fs::path(loaded.library_path()).parent_path(), folder);
    GaugeInstance& clock = host.create(loaded, loaded.gauge("Clock"));
    clock.update();
    {
      std::ofstream rewrite(module, std::ios::binary | std::ios::in | std::ios::out);
      const std::string zeros(static_cast<std::size_t>(fs::file_size(module)), '\0');
      rewrite.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    clock.update();
    clock.draw();
    EXPECT_EQ(clock.updates(), 2);
  }
  fs::remove_all(folder);
}

// Modules of one folder find the sound library beside them and share it, as
// they do where they lie.
TEST(PrivateCopy, ModulesOfOneFolderShareTheSoundLibraryBesideThem) {
  const int loads_before = panel_host::sound_ledger().loads;
  {
    Host host;
    LoadedModule& standby = host.load(OMBRA_MODULE);
    LoadedModule& altimeter = host.load(METRIC_MODULE);
    host.create(standby, standby.gauge("ID_Ombra_Group")).update();
    host.create(altimeter, altimeter.gauge("ID_Norva_AltimMtr")).update();
    EXPECT_EQ(panel_host::sound_ledger().loads, loads_before + 1);
  }
  EXPECT_EQ(panel_host::sound_ledger().unloads, panel_host::sound_ledger().loads);
}

}  // namespace
