#include "app/trace.h"

#include <cmath>

#include "app/graticule.h"
#include "app/state.h"
#include "display/display.h"

namespace app {

namespace {

// Light grey, over the blue screen area and its black grid.
constexpr int kTraceColour = 7;

}  // namespace

void ComputeCycles() {
  const float period = static_cast<float>(1.0 / FrequencyHz);
  Cycles = static_cast<float>(static_cast<double>(SecondsPerDiv) / period * 10);
}

void DrawTrace() {
  display::SetTraceColour(kTraceColour);
  DrawGraticule();
  display::SetPoint(0, 0, 0);
  if (!(Cycles > 0)) return;
  const float loop_end = static_cast<float>(static_cast<double>(Pi) * 2);
  const float step = 0.01f;
  // The abscissa accumulates the single-precision step, so there are always 629 samples, the
  // last at x = 6.2800488, whatever the number of periods.
  for (float x = 0; x <= loop_end; x = static_cast<float>(static_cast<double>(x) + step)) {
    const double phase = static_cast<double>(x) * Cycles;
    const float y = static_cast<float>(static_cast<double>(0.7f) * std::sin(phase) *
                                       (static_cast<double>(0.2f) / VoltsPerDiv) * AmplitudeVpp);
    display::LineTo(x, y, kTraceColour);
  }
}

}  // namespace app
