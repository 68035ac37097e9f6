// The demo panel at its cruise state, and the same panel tiled four times
// (44 gauges): each gauge's update pass; whole frames (every gauge updated,
// drawn and painted into the frame buffer) while nothing changes, while the
// aircraft climbs and turns, and with everything drawn again; a plain copy of
// a buffer of the frame's size as the bound, measured in the same run so that
// the ratios to it (counters "x_copy") hold on a busy machine; the `run`
// update line against its update pass; writing the frame as PNG.
//
// Names: PanelFrame/KIND/PANEL/scale:S, KIND steady, moving, full or copy.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "launch/session_source.h"
#include "render/panel_view.h"
#include "script/script_runner.h"
#include "session/event_json.h"

namespace {

namespace fs = std::filesystem;

// The demo panel tiled two by two into a folder of its own: 44 gauges.
std::string write_demo44() {
  const fs::path folder =
      fs::temp_directory_path() / ("panel_benchmarks_demo44_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(fs::path(DEMO_DIR) / "panel_background.bmp", folder / "panel_background.bmp",
                fs::copy_options::overwrite_existing);
  std::ifstream demo(std::string(DEMO_DIR) + "/panel.cfg");
  std::vector<std::string> gauges;
  const std::regex gauge_line(R"(^gauge\d+=([^,]+),\s*(-?\d+),\s*(-?\d+)(.*)$)");
  std::ostringstream out;
  for (std::string line; std::getline(demo, line);) {
    std::smatch match;
    if (std::regex_match(line, match, gauge_line)) {
      gauges.push_back(line);
    } else if (line.rfind("size_mm=", 0) == 0) {
      out << "size_mm=2800,1200\n";
    } else {
      out << line << '\n';
    }
  }
  int number = 0;
  for (const int tile : {0, 1, 2, 3})
    for (const std::string& line : gauges) {
      std::smatch match;
      std::regex_match(line, match, gauge_line);
      char name[16];
      std::snprintf(name, sizeof name, "gauge%02d", number++);
      out << name << '=' << match[1] << ", " << std::stoi(match[2]) + 1400 * (tile % 2) << ", "
          << std::stoi(match[3]) + 600 * (tile / 2) << match[4] << '\n';
    }
  std::ofstream(folder / "panel.cfg") << out.str();
  return (folder / "panel.cfg").string();
}

// The cruise script once per tile, its `use K` moved to the tile's gauges.
std::string tiled_script(std::size_t gauges_per_tile, int tiles) {
  std::ifstream file(std::string(DEMO_DIR) + "/cruise.script");
  const std::string script{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string all;
  const std::regex use(R"((^|\n)use (\d+))");
  for (int tile = 0; tile < tiles; ++tile) {
    std::string moved;
    auto begin = std::sregex_iterator(script.begin(), script.end(), use);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      moved += script.substr(last, static_cast<std::size_t>(it->position()) - last);
      moved += (*it)[1].str() + "use " +
               std::to_string(std::stoul((*it)[2]) + gauges_per_tile * static_cast<std::size_t>(tile));
      last = static_cast<std::size_t>(it->position() + it->length());
    }
    all += moved + script.substr(last) + "\n";
  }
  return all;
}

struct Panel {
  std::unique_ptr<panel_host::OpenedSession> opened;
  panel_host::Host& host;
  std::unique_ptr<panel_host::PanelView> view;

  static std::unique_ptr<panel_host::OpenedSession> open(const std::string& config) {
    panel_host::SourceOptions options;
    options.source = config;
    options.gauge_folders = {GAUGES_DIR};
    return panel_host::open_session(options, std::cerr);
  }

  Panel(const std::string& config, int tiles, double scale) : opened(open(config)), host(opened->host) {
    view = std::make_unique<panel_host::PanelView>(*opened->session, scale);
    std::istringstream script(tiled_script(view->gauge_count() / static_cast<std::size_t>(tiles), tiles));
    panel_host::NoEvents no_events;
    panel_host::ScriptRunner(*opened->session, no_events).run(script, "cruise.script");
    // Settle: the first frames fill the caches.
    for (int i = 0; i < 3; ++i) frame();
  }
  void frame() {
    opened->session->run_frame();
    benchmark::DoNotOptimize(view->paint());
  }
};

// One panel at a time: the host serves one set of gauges.
Panel& panel(const std::string& name, double scale) {
  static std::unique_ptr<Panel> current;
  static std::string current_key;
  const std::string key = name + "/" + std::to_string(scale);
  if (current_key != key) {
    current.reset();
    static const std::string demo44 = write_demo44();
    current = name == "demo44" ? std::make_unique<Panel>(demo44, 4, scale)
                               : std::make_unique<Panel>(std::string(DEMO_DIR) + "/panel.cfg", 1, scale);
    current_key = key;
  }
  return *current;
}

// Heap allocations per iteration, over the timed loop.
class AllocationsPerIteration {
 public:
  explicit AllocationsPerIteration(benchmark::State& state)
      : state_(state), first_(benchmarks::allocations()) {}
  ~AllocationsPerIteration() {
    if (!benchmarks::counting_allocations() || state_.iterations() == 0) return;
    state_.counters["allocs_per_iter"] =
        static_cast<double>(benchmarks::allocations() - first_) / static_cast<double>(state_.iterations());
  }
  AllocationsPerIteration(const AllocationsPerIteration&) = delete;
  AllocationsPerIteration& operator=(const AllocationsPerIteration&) = delete;

 private:
  benchmark::State& state_;
  std::uint64_t first_;
};

// Seconds per iteration of the copies measured so far, by panel and scale;
// the copy cases run first.
std::map<std::string, double>& copy_seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

double seconds_per_iteration(const benchmark::State& state, double total_seconds) {
  return state.iterations() == 0 ? 0.0 : total_seconds / static_cast<double>(state.iterations());
}

// The thread's processor time over the loop, measured here so that the ratio
// can be a counter; processor time, as other work on the machine stretches
// the wall time of some cases more than of others.
class LoopClock {
 public:
  LoopClock() : start_(now()) {}
  double seconds() const { return now() - start_; }

 private:
  static double now() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
  }
  double start_;
};

void report_ratio(benchmark::State& state, const std::string& key, double seconds) {
  const auto copy = copy_seconds().find(key);
  if (copy != copy_seconds().end() && copy->second > 0)
    state.counters["x_copy"] = seconds_per_iteration(state, seconds) / copy->second;
}

void FrameCopy(benchmark::State& state, std::string name, double scale) {
  cairo_surface_t* frame = panel(name, scale).view->frame();
  const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(frame)) *
                            static_cast<std::size_t>(cairo_image_surface_get_height(frame));
  std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
  AllocationsPerIteration counted(state);
  LoopClock clock;
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  copy_seconds()[name + "/" + std::to_string(scale)] = seconds_per_iteration(state, clock.seconds());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void FrameSteady(benchmark::State& state, std::string name, double scale) {
  Panel& current = panel(name, scale);
  AllocationsPerIteration counted(state);
  LoopClock clock;
  for (auto _ : state) current.frame();
  report_ratio(state, name + "/" + std::to_string(scale), clock.seconds());
}

// Altitude, compass heading, clock seconds and hour meter change every frame:
// the altimeters, the compass card, the second hand, the drums and the
// combination display's altitude are drawn again.
void FrameMoving(benchmark::State& state, std::string name, double scale) {
  Panel& current = panel(name, scale);
  panel_host::HostVariables& variables = current.host.variables();
  double step = 0;
  AllocationsPerIteration counted(state);
  LoopClock clock;
  for (auto _ : state) {
    step += 1;
    variables.set(74, 2950 + step * 0.5);
    variables.set(84, std::fmod(245 + step * 0.1, 360.0));
    variables.set(5, std::fmod(38 + step * 0.2, 60.0));
    variables.set(607, 4444416 + step);
    current.frame();
  }
  report_ratio(state, name + "/" + std::to_string(scale), clock.seconds());
  variables.set(74, 2950);
  variables.set(84, 245);
  variables.set(5, 38);
  variables.set(607, 4444416);
  current.frame();
}

// Night switched every frame: the base and every picture are drawn again.
void FrameFull(benchmark::State& state, std::string name, double scale) {
  Panel& current = panel(name, scale);
  AllocationsPerIteration counted(state);
  LoopClock clock;
  for (auto _ : state) {
    current.host.night = !current.host.night;
    current.frame();
  }
  report_ratio(state, name + "/" + std::to_string(scale), clock.seconds());
  current.host.night = false;
  current.frame();
}

void GaugeUpdate(benchmark::State& state, std::size_t index) {
  panel_host::GaugeInstance& instance = panel("demo", 1.0).view->instance(index);
  AllocationsPerIteration counted(state);
  for (auto _ : state) instance.update();
}

// The `run` update line of a gauge after one update pass, against the pass
// alone (counter "x_update", the pass measured just before).
double& last_update_seconds() {
  static double seconds = 0;
  return seconds;
}

void UpdatePass(benchmark::State& state, std::size_t index) {
  panel_host::GaugeInstance& instance = panel("demo", 1.0).view->instance(index);
  LoopClock clock;
  for (auto _ : state) instance.update();
  last_update_seconds() = seconds_per_iteration(state, clock.seconds());
}

void RunUpdateLine(benchmark::State& state, std::size_t index) {
  panel_host::GaugeInstance& instance = panel("demo", 1.0).view->instance(index);
  panel_host::event::InstanceState reported{.instance = instance.number()};
  std::string line;
  AllocationsPerIteration counted(state);
  LoopClock clock;
  for (auto _ : state) {
    instance.update();
    panel_host::take_element_states(instance, reported.elements);
    line.clear();
    panel_host::JsonText out(line);
    panel_host::write_event(out, reported);
    benchmark::DoNotOptimize(line.data());
  }
  if (last_update_seconds() > 0)
    state.counters["x_update"] = seconds_per_iteration(state, clock.seconds()) / last_update_seconds();
}

void PngWrite(benchmark::State& state, std::string name, double scale) {
  panel_host::PanelView& view = *panel(name, scale).view;
  const std::string path =
      (fs::temp_directory_path() / ("panel_benchmarks_" + std::to_string(::getpid()) + ".png")).string();
  for (auto _ : state) view.write_png(path);
  state.counters["bytes"] = static_cast<double>(fs::file_size(path));
  fs::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Panel& demo = panel("demo", 1.0);
  for (std::size_t i = 0; i < demo.view->gauge_count(); ++i) {
    const std::string gauge = demo.view->instance(i).gauge().name;
    benchmark::RegisterBenchmark(("GaugeUpdate/" + gauge).c_str(), GaugeUpdate, i);
  }
  for (std::size_t i = 0; i < demo.view->gauge_count(); ++i) {
    const std::string gauge = demo.view->instance(i).gauge().name;
    benchmark::RegisterBenchmark(("RunLine/update/" + gauge).c_str(), UpdatePass, i);
    benchmark::RegisterBenchmark(("RunLine/line/" + gauge).c_str(), RunUpdateLine, i);
  }
  // Grouped by panel and scale, the copy first: each case builds its panel
  // when the one before used another.
  for (const char* name : {"demo", "demo44"})
    for (const double scale : {1.0, 2.0}) {
      const std::string suffix = std::string("/") + name + "/scale:" + (scale == 1.0 ? "1" : "2");
      benchmark::RegisterBenchmark(("PanelFrame/copy" + suffix).c_str(), FrameCopy, name, scale)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("PanelFrame/steady" + suffix).c_str(), FrameSteady, name, scale)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("PanelFrame/moving" + suffix).c_str(), FrameMoving, name, scale)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("PanelFrame/full" + suffix).c_str(), FrameFull, name, scale)
          ->Unit(benchmark::kMicrosecond);
    }
  benchmark::RegisterBenchmark("PngWrite/demo/scale:1", PngWrite, "demo", 1.0)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
