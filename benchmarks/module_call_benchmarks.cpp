// What guarding the calls into modules costs: an element callback of a real
// gauge (the Corvel1 altimeter's needle) called directly, as the host did
// before, and through ModuleCalls::call, as every call goes now; and loading
// a module where it lies against loading it from a private copy (the copy,
// the sound library linked beside it, the folder removed at unloading).
#include <benchmark/benchmark.h>

#include <string>

#include "gauge_kit/platform.h"
#include "runtime/host.h"

namespace {

using panel_host::CallbackKind;
using panel_host::GaugeInstance;
using panel_host::Host;
using panel_host::LoadedModule;

const std::string kCorvel1 = std::string(GAUGES_DIR) + "/Corvel1.gau";

// The first needle of `instance` that has a callback, and its index.
struct NeedleCall {
  gauge_kit::ElementHeader* element = nullptr;
  gauge_kit::ElementCallback callback = nullptr;
  int index = -1;
};

NeedleCall needle_of(const GaugeInstance& instance) {
  for (std::size_t i = 0; i < instance.elements().size(); ++i) {
    gauge_kit::ElementHeader& element = instance.elements()[i].element();
    if (element.kind != gauge_kit::ElementKind::Needle) continue;
    auto& needle = gauge_kit::element_as<gauge_kit::NeedleElement>(&element);
    if (needle.callback != nullptr) return {&element, needle.callback, static_cast<int>(i)};
  }
  return {};
}

struct Altimeter {
  Host host;
  LoadedModule& module = host.load(kCorvel1);
  GaugeInstance& instance = host.create(module, module.gauge("Altimetro"));
  NeedleCall needle = needle_of(instance);
};

void CallDirect(benchmark::State& state) {
  Altimeter altimeter;
  const NeedleCall needle = altimeter.needle;
  for (auto _ : state) benchmark::DoNotOptimize(needle.callback(needle.element));
}
BENCHMARK(CallDirect);

void CallGuarded(benchmark::State& state) {
  Altimeter altimeter;
  const NeedleCall needle = altimeter.needle;
  panel_host::ModuleCalls& calls = altimeter.host.calls();
  const panel_host::CallSubject subject = panel_host::CallSubject::of(kCorvel1, "Altimetro", 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(calls.call(altimeter.module, subject, CallbackKind::Needle, needle.index,
                                        [&needle] { return needle.callback(needle.element); }));
}
BENCHMARK(CallGuarded);

// A whole update pass: the version 700 routine, which reaches every element
// callback through the service table.
void UpdatePass(benchmark::State& state) {
  Altimeter altimeter;
  for (auto _ : state) altimeter.instance.update();
}
BENCHMARK(UpdatePass);

// Loading as the host did before: the file where it lies, its module init
// and deinit.
void LoadInPlace(benchmark::State& state) {
  for (auto _ : state) {
    char reason[256] = {};
    gauge_platform::LibraryHandle library =
        gauge_platform::load_library_path(kCorvel1.c_str(), reason, sizeof reason);
    if (library == nullptr) {
      state.SkipWithError(reason);
      return;
    }
    const auto* linkage =
        static_cast<const gauge_kit::LinkagePrefix*>(gauge_platform::find_data(library, "Linkage"));
    linkage->module_init();
    linkage->module_deinit();
    gauge_platform::system_library_services().release(library);
  }
}
BENCHMARK(LoadInPlace)->Unit(benchmark::kMicrosecond);

// Loading as the host does now: from a private copy, the sound library linked
// beside it, every call guarded, the copy removed at unloading.
void LoadPrivateCopy(benchmark::State& state) {
  Host host;
  for (auto _ : state) host.unload(host.load(kCorvel1));
}
BENCHMARK(LoadPrivateCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
