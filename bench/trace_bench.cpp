// The trace redraw, which every key command ends with, and the graticule it starts with, against
// the least work their pictures need.
#include <benchmark/benchmark.h>

#include "app/graticule.h"
#include "app/state.h"
#include "app/trace.h"
#include "bench/floor.h"
#include "display/services.h"
#include "tests/support/session.h"

namespace {

struct Setting {
  float frequency, seconds_per_div, amplitude, volts_per_div;
};

// The first screen's state, then one setting.
void Prepare(const Setting& s) {
  testing_support::RunSession();
  app::FrequencyHz = s.frequency;
  app::SecondsPerDiv = s.seconds_per_div;
  app::AmplitudeVpp = s.amplitude;
  app::VoltsPerDiv = s.volts_per_div;
  app::ComputeCycles();
}

// The ScreenArea, painted blue before anything is drawn in it.
constexpr bench::Area kScreenArea{120, 80, 520, 400, 1};

void Run(benchmark::State& state, void (*draw)()) {
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
}

// The same picture with nothing computed: fill the area blue and write every other pixel of the
// finished picture in a plain loop.
void Floor(benchmark::State& state, void (*draw)()) {
  draw();
  display::Surface& surface = display::services().screen.pixels;
  const bench::Repaint repaint(surface, {kScreenArea});
  for (auto _ : state) {
    repaint.Apply(surface);
    benchmark::ClobberMemory();
  }
}

void DrawTrace(benchmark::State& state, Setting setting) {
  Prepare(setting);
  Run(state, app::DrawTrace);
}

void DrawTraceFloor(benchmark::State& state, Setting setting) {
  Prepare(setting);
  Floor(state, app::DrawTrace);
}

void DrawGraticule(benchmark::State& state) {
  testing_support::RunSession();
  Run(state, app::DrawGraticule);
}

void DrawGraticuleFloor(benchmark::State& state) {
  testing_support::RunSession();
  Floor(state, app::DrawGraticule);
}

const Setting kFirstScreen{1000, 0.0001f, 1, 0.2f};
const Setting kHugeAmplitude{1000, 0.0001f, 150, 0.005f};
const Setting kManyCycles{200000, 0.5f, 1, 0.2f};

BENCHMARK(DrawGraticule);
BENCHMARK(DrawGraticuleFloor)->Name("floor/DrawGraticule");
BENCHMARK_CAPTURE(DrawTrace, first_screen, kFirstScreen);
BENCHMARK_CAPTURE(DrawTrace, 150Vpp_at_5mV, kHugeAmplitude);
BENCHMARK_CAPTURE(DrawTrace, 200kHz_at_500ms, kManyCycles);
BENCHMARK_CAPTURE(DrawTraceFloor, first_screen, kFirstScreen)->Name("floor/DrawTrace/first_screen");
BENCHMARK_CAPTURE(DrawTraceFloor, 150Vpp_at_5mV, kHugeAmplitude)
    ->Name("floor/DrawTrace/150Vpp_at_5mV");
BENCHMARK_CAPTURE(DrawTraceFloor, 200kHz_at_500ms, kManyCycles)
    ->Name("floor/DrawTrace/200kHz_at_500ms");

}  // namespace
