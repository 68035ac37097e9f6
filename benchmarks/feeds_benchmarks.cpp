// The FlightGear feed and the animation writer: importing the shipped capture
// (6,565 records), decoding one ASCII record as a live datagram would be, and
// encoding frames of the demo panel's size into an animated WebP.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "feeds/capture_import.h"
#include "feeds/capture_split.h"
#include "feeds/record_decoder.h"
#include "render/webp_animation.h"

namespace {

const std::string kProtocol = FLIGHTGEAR_DIR "/panel-vars.xml";
const std::string kCapture = FLIGHTGEAR_DIR "/flight1.raw";

void BM_ImportFlight1(benchmark::State& state) {
  const panel_host::feeds::ImportOptions options{kProtocol, kCapture, "", std::nullopt};
  for (auto _ : state) {
    std::ostringstream script;
    std::ostringstream messages;
    panel_host::feeds::import_capture(options, script, messages);
    benchmark::DoNotOptimize(script.str().size());
  }
  state.counters["records_per_s"] =
      benchmark::Counter(6565.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportFlight1)->Unit(benchmark::kMillisecond);

void BM_DecodeAsciiRecord(benchmark::State& state) {
  const panel_host::feeds::RecordDecoder decoder(panel_host::feeds::read_generic_protocol(kProtocol));
  std::ifstream in(kCapture);
  std::string record;
  std::getline(in, record);
  panel_host::feeds::DecodedRecord decoded;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder.decode(record, decoded));
    benchmark::DoNotOptimize(decoded.values.data());
  }
}
BENCHMARK(BM_DecodeAsciiRecord);

// A frame of the demo panel picture with a needle-like line turned a little
// further each frame, as a moving panel changes a small part of the picture.
void BM_WebpFrame(benchmark::State& state) {
  cairo_surface_t* panel = cairo_image_surface_create_from_png(PANEL_PNG);
  const int width = cairo_image_surface_get_width(panel);
  const int height = cairo_image_surface_get_height(panel);
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  const std::optional<float> quality =
      state.range(0) < 0 ? std::nullopt : std::optional<float>(static_cast<float>(state.range(0)));
  panel_host::WebpAnimation animation(OUTPUT_DIR "/benchmark.webp", width, height, quality);
  int timestamp = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cairo_t* context = cairo_create(frame);
    cairo_set_source_surface(context, panel, 0, 0);
    cairo_paint(context);
    const double angle = timestamp / 1000.0;
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_set_line_width(context, 4);
    cairo_move_to(context, 200, 200);
    cairo_line_to(context, 200 + 90 * std::cos(angle), 200 + 90 * std::sin(angle));
    cairo_stroke(context);
    cairo_destroy(context);
    state.ResumeTiming();
    animation.add_frame(frame, timestamp);
    timestamp += 56;
  }
  animation.finish(timestamp);
  std::ifstream written(OUTPUT_DIR "/benchmark.webp", std::ios::binary | std::ios::ate);
  state.counters["bytes_per_frame"] =
      static_cast<double>(written.tellg()) / static_cast<double>(state.iterations());
  cairo_surface_destroy(frame);
  cairo_surface_destroy(panel);
}
BENCHMARK(BM_WebpFrame)->Arg(-1)->Arg(75)->ArgName("quality")->Unit(benchmark::kMillisecond)->Iterations(36);

}  // namespace

BENCHMARK_MAIN();
