// What a served frame costs the panel thread: running and painting it,
// gathering its damaged regions, finding the pixels that changed and writing
// its message (binary runs, or JSON with PNG regions). On the demo panel at
// cruise, standing still and while the aircraft climbs and turns, and a
// whole frame as a new client gets it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "launch/session_source.h"
#include "render/panel_view.h"
#include "render/png_writer.h"
#include "runtime/variable_catalogue.h"
#include "script/script_runner.h"
#include "serve/base64.h"
#include "serve/frame_damage.h"
#include "serve/frame_messages.h"
#include "serve/sent_picture.h"
#include "session/event_json.h"

namespace {

struct DemoPanel {
  std::unique_ptr<panel_host::OpenedSession> opened;
  std::unique_ptr<panel_host::PanelView> view;
  panel_host::FrameDamage damage;
  panel_host::SentPicture sent;
  double step = 0;

  DemoPanel() {
    panel_host::SourceOptions options;
    options.source = std::string(DEMO_DIR) + "/panel.cfg";
    options.gauge_folders = {GAUGES_DIR};
    opened = panel_host::open_session(options, std::cerr);
    view = std::make_unique<panel_host::PanelView>(*opened->session, 1.0);
    std::ifstream script(std::string(DEMO_DIR) + "/cruise.script");
    panel_host::NoEvents no_events;
    panel_host::ScriptRunner(*opened->session, no_events).run(script, "cruise.script");
    for (int i = 0; i < 3; ++i) frame();
    damage.take();
    sent.take_whole(view->frame());
  }
  cairo_surface_t* frame() {
    opened->session->run_frame();
    cairo_surface_t* painted = view->paint();
    damage.add(view->damaged());
    return painted;
  }
  void move() {
    step += 1;
    panel_host::HostVariables& variables = opened->host.variables();
    variables.set(74, 2950 + step * 5);
    variables.set(84, std::fmod(245 + step * 0.5, 360.0));
    variables.set(5, std::fmod(38 + step * 0.2, 60.0));
    variables.set(70, 546 * std::sin(step / 20));
    variables.set(390, 2300 + 100 * std::sin(step / 10));
  }
  // Every variable the gauges read along its own sine over its range, as
  // tools/measure-serve moves them.
  void move_all() {
    step += 1;
    const double t = step / 60;
    int i = 0;
    for (const std::uint32_t id : opened->session->variable_ids()) {
      const panel_host::VariableDescription range = panel_host::describe_variable(id, 0);
      const double phase = 0.5 + 0.5 * std::sin(t * (0.4 + 0.13 * i) + i);
      opened->host.variables().set(id, range.min + phase * (range.max - range.min));
      ++i;
    }
  }
};

DemoPanel& demo() {
  static DemoPanel panel;
  return panel;
}

// A frame of a panel standing still: run and painted, nothing to send.
void ServedFrameSteady(benchmark::State& state) {
  DemoPanel& panel = demo();
  for (auto _ : state) {
    panel.frame();
    benchmark::DoNotOptimize(panel.damage.take());
  }
}

// A frame while needles, cards and drums move: run, painted and its damage
// gathered (first argument 0, the paint); and its message written as the
// stream sends it: the changed pixels found and sent as binary runs (1), or
// as JSON with PNG regions (2). The second argument 1 moves every variable.
void ServedFrameMoving(benchmark::State& state) {
  DemoPanel& panel = demo();
  const auto message = state.range(0);
  const bool every_variable = state.range(1) != 0;
  double bytes = 0, pixels = 0, count = 0, region_pixels = 0;
  for (auto _ : state) {
    if (every_variable)
      panel.move_all();
    else
      panel.move();
    cairo_surface_t* frame = panel.frame();
    const std::vector<panel_host::DeviceRect> damaged = panel.damage.take();
    for (const panel_host::DeviceRect& rect : damaged) pixels += rect.width * rect.height;
    if (message == 0) continue;
    const panel_host::FrameChanges changes = panel.sent.take(frame, damaged);
    count += static_cast<double>(changes.boxes.size());
    for (const panel_host::DeviceRect& box : changes.boxes) region_pixels += box.width * box.height;
    const panel_host::FrameStamp stamp{1, 0.0};
    bytes += static_cast<double>(message == 1
                                     ? panel_host::binary_frame_message(stamp, changes, "[]").size()
                                     : panel_host::json_frame_message(stamp, changes, frame, "[]").size());
  }
  state.counters["regions_per_frame"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
  state.counters["region_pixels_per_frame"] =
      benchmark::Counter(region_pixels, benchmark::Counter::kAvgIterations);
  state.counters["sent_bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
  state.counters["damaged_pixels_per_frame"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

// The states of every instance a frame message carries, found, compared
// with what the clients were last sent and written when they changed, while
// the gauges move.
void FrameStates(benchmark::State& state) {
  DemoPanel& panel = demo();
  std::map<int, std::vector<panel_host::event::ElementState>> sent;
  panel_host::CollectedEvents states;
  std::string text;
  double changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    panel.move();
    panel.opened->session->run_frame();
    state.ResumeTiming();
    states.events.clear();
    panel.opened->session->apply(panel_host::command::ReportState{.all = true}, states);
    text.clear();
    panel_host::JsonText out(text, panel_host::JsonText::Style::Compact);
    out.begin_array();
    for (const panel_host::SessionEvent& reported : states.events) {
      const auto& instance = std::get<panel_host::event::InstanceState>(reported);
      std::vector<panel_host::event::ElementState>& last = sent[instance.instance];
      if (last == instance.elements) continue;
      last = instance.elements;
      out.begin_object();
      panel_host::write_event_members(out, reported);
      out.end_object();
      ++changed;
    }
    out.end_array();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["changed_per_frame"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}

// The whole frame a new client is sent first.
void WholeFrameEncoded(benchmark::State& state) {
  DemoPanel& panel = demo();
  cairo_surface_t* frame = panel.frame();
  const panel_host::DeviceRect whole{0, 0, panel.view->width(), panel.view->height()};
  std::size_t bytes = 0;
  for (auto _ : state) bytes = panel_host::encode_png(frame, whole).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

// A new client's whole frame as a binary message: every pixel as straight
// RGBA, and the copy of what the window's clients have taken afresh.
void WholeFrameBinary(benchmark::State& state) {
  DemoPanel& panel = demo();
  cairo_surface_t* frame = panel.frame();
  panel_host::SentPicture sent;
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes = panel_host::binary_frame_message({1, 0.0}, sent.take_whole(frame), "[]").size();
  state.counters["message_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(ServedFrameSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(ServedFrameMoving)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(FrameStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeFrameEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeFrameBinary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
