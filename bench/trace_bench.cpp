// The trace redraw, which every key command ends with, against the least work its picture needs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "app/graticule.h"
#include "app/state.h"
#include "app/trace.h"
#include "display/services.h"
#include "tests/testing.h"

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

void DrawTrace(benchmark::State& state, Setting setting) {
  Prepare(setting);
  for (auto _ : state) {
    app::DrawTrace();
    benchmark::ClobberMemory();
  }
}

// The same picture with nothing computed: fill the 401 x 321 area blue and write every other
// pixel of the finished picture in a plain loop.
void Floor(benchmark::State& state, Setting setting) {
  Prepare(setting);
  app::DrawTrace();
  display::Surface& surface = display::services().screen.pixels;
  std::vector<std::pair<int, std::uint8_t>> ink;
  for (int y = 80; y <= 400; ++y) {
    for (int x = 120; x <= 520; ++x) {
      if (surface.at(x, y) != 1)
        ink.emplace_back(y * display::Surface::kWidth + x, surface.at(x, y));
    }
  }
  for (auto _ : state) {
    for (int y = 80; y <= 400; ++y) std::memset(surface.row(y) + 120, 1, 401);
    std::uint8_t* pixels = surface.row(0);
    for (const auto& [offset, colour] : ink) pixels[offset] = colour;
    benchmark::ClobberMemory();
  }
}

void DrawGraticule(benchmark::State& state) {
  testing_support::RunSession();
  for (auto _ : state) {
    app::DrawGraticule();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawGraticule);

const Setting kFirstScreen{1000, 0.0001f, 1, 0.2f};
const Setting kHugeAmplitude{1000, 0.0001f, 150, 0.005f};
const Setting kManyCycles{200000, 0.5f, 1, 0.2f};

BENCHMARK_CAPTURE(DrawTrace, first_screen, kFirstScreen);
BENCHMARK_CAPTURE(DrawTrace, 150Vpp_at_5mV, kHugeAmplitude);
BENCHMARK_CAPTURE(DrawTrace, 200kHz_at_500ms, kManyCycles);
BENCHMARK_CAPTURE(Floor, first_screen, kFirstScreen)->Name("floor/DrawTrace/first_screen");
BENCHMARK_CAPTURE(Floor, 150Vpp_at_5mV, kHugeAmplitude)->Name("floor/DrawTrace/150Vpp_at_5mV");
BENCHMARK_CAPTURE(Floor, 200kHz_at_500ms, kManyCycles)->Name("floor/DrawTrace/200kHz_at_500ms");

}  // namespace
