// Peak memory of a long session: a million updates of a version 700 gauge
// (every update goes through the host's service table), 10,000 new/kill
// cycles and 10,000 reloads of its module. Each benchmark runs once and
// reports the process's peak resident set before and after, and the growth;
// a flat host grows by next to nothing. The peak is the whole process's: run
// one at a time (--benchmark_filter=NAME) for figures of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "runtime/host.h"

namespace {

const std::string kModule = std::string(GAUGES_DIR) + "/Corvel1.gau";
constexpr const char* kGauge = "Altimetro";  // a version 700 gauge

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

// Sets the peak-memory counters over the benchmark's lifetime.
class PeakMemory {
 public:
  explicit PeakMemory(benchmark::State& state) : state_(state), before_(peak_rss_mb()) {}
  ~PeakMemory() {
    const double after = peak_rss_mb();
    state_.counters["peak_rss_before_MB"] = before_;
    state_.counters["peak_rss_MB"] = after;
    state_.counters["growth_MB"] = after - before_;
  }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;

 private:
  benchmark::State& state_;
  double before_;
};

void MillionUpdates(benchmark::State& state) {
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(kModule);
  panel_host::GaugeInstance& instance = host.create(module, module.gauge(kGauge));
  host.variables().set(74, 2950);
  instance.update();
  PeakMemory peak(state);
  for (auto _ : state)
    for (int i = 0; i < 1'000'000; ++i) instance.update();
}

void NewKillCycles(benchmark::State& state) {
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(kModule);
  host.create(module, module.gauge(kGauge));
  PeakMemory peak(state);
  for (auto _ : state)
    for (int i = 0; i < 10'000; ++i) host.create(module, module.gauge(kGauge)).kill();
}

void Reloads(benchmark::State& state) {
  panel_host::Host host;
  panel_host::LoadedModule* module = &host.load(kModule);
  host.create(*module, module->gauge(kGauge));
  PeakMemory peak(state);
  for (auto _ : state) {
    for (int i = 0; i < 10'000; ++i) {
      host.unload(*module);
      host.restart_numbering();
      module = &host.load(kModule);
      host.create(*module, module->gauge(kGauge));
    }
  }
}

}  // namespace

BENCHMARK(MillionUpdates)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NewKillCycles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Reloads)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
