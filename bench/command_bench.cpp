// What a key command costs through the services, and the front panel that start-up and F1 draw,
// each against the least work its picture needs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/front_panel.h"
#include "app/instrument.h"
#include "bench/floor.h"
#include "display/display.h"
#include "display/errors.h"
#include "display/program.h"
#include "display/services.h"
#include "frontends/headless/headless.h"
#include "tests/support/session.h"

namespace {

display::Surface& Surface() { return display::services().screen.pixels; }

template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
}

// The colour most of an area has, its fill in the floor.
std::uint8_t MostCommonColour(const display::Surface& surface, const bench::Area& area) {
  std::array<int, 256> count{};
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) ++count[surface.at(x, y)];
  }
  int best = 0;
  for (int colour = 1; colour < 256; ++colour) {
    if (count[colour] > count[best]) best = colour;
  }
  return static_cast<std::uint8_t>(best);
}

void DrawFrontPanel(benchmark::State& state) {
  testing_support::RunSession();
  Run(state, app::DrawFrontPanel);
}

void DrawFrontPanelFloor(benchmark::State& state) {
  testing_support::RunSession();
  app::DrawFrontPanel();
  bench::Area screen{0, 0, display::Surface::kWidth - 1, display::Surface::kHeight - 1, 0};
  screen.background = MostCommonColour(Surface(), screen);
  const bench::Repaint repaint(Surface(), {screen});
  Run(state, [&] { repaint.Apply(Surface()); });
}

// The frequency readout of the first screen, "  1.0" in the five cells from row 12, column 71.
constexpr bench::Area kReadout{560, 176, 599, 191, 0};

void PrintFormatted(benchmark::State& state) {
  testing_support::RunSession();
  Run(state, [] {
    display::SetCursor(12, 71);
    display::PrintFormatted("###.#", 1.0f);
  });
}

void PrintFormattedFloor(benchmark::State& state) {
  testing_support::RunSession();
  display::SetCursor(12, 71);
  display::PrintFormatted("###.#", 1.0f);
  const bench::Repaint repaint(Surface(), {kReadout});
  Run(state, [&] { repaint.Apply(Surface()); });
}

// Hands the program its keys in turn, one each time it asks, for as long as the benchmark runs:
// an iteration is one command, from reading its key to the next wait.
class CommandFrontend : public frontends::HeadlessFrontend {
 public:
  CommandFrontend(benchmark::State& state, std::vector<std::string> keys)
      : state_(state), keys_(std::move(keys)) {}

  std::string ReadKey(const display::Screen&) override {
    if (!state_.KeepRunning()) throw display::SessionEnded{};
    return keys_[next_++ % keys_.size()];
  }

 private:
  benchmark::State& state_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

// The right arrow, then the left arrow to come back, so that every command steps the time base
// and redraws a trace of a period or so.
const std::vector<std::string> kRightAndBack = {
    std::string(display::KeyString(display::NamedKey::kRight)),
    std::string(display::KeyString(display::NamedKey::kLeft))};

void RightArrow(benchmark::State& state) {
  CommandFrontend frontend(state, kRightAndBack);
  display::RunProgram(frontend, app::RunInstrument);
}

// The screen area and the time-base label, in the two pictures the commands leave in turn.
void RightArrowFloor(benchmark::State& state) {
  constexpr bench::Area kScreenArea{120, 80, 520, 400, 1};
  constexpr bench::Area kTimeLabel{584, 80, 631, 95, 0};
  testing_support::RunSession({kRightAndBack[0]});
  const bench::Repaint right(Surface(), {kScreenArea, kTimeLabel});
  testing_support::RunSession(std::deque<std::string>(kRightAndBack.begin(), kRightAndBack.end()));
  const bench::Repaint back(Surface(), {kScreenArea, kTimeLabel});
  bool turn = false;
  Run(state, [&] { ((turn = !turn) ? right : back).Apply(Surface()); });
}

BENCHMARK(DrawFrontPanel);
BENCHMARK(DrawFrontPanelFloor)->Name("floor/DrawFrontPanel");
BENCHMARK(PrintFormatted);
BENCHMARK(PrintFormattedFloor)->Name("floor/PrintFormatted");
BENCHMARK(RightArrow);
BENCHMARK(RightArrowFloor)->Name("floor/RightArrow");

}  // namespace
