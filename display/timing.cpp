#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "display/errors.h"
#include "display/frontend.h"
#include "display/services.h"
#include "display/tick_clock.h"

namespace display {

void Delay(float seconds) {
  // Written so that a NaN fails as well.
  if (!(seconds >= 0 && seconds <= 86400)) Fail(kIllegalFunctionCall);
  // The rate is 298295 / 16384 ticks a second, so the product of a single-precision time with it
  // is exact in double and rounds once, halves to even (the default rounding mode).
  const auto ticks = static_cast<std::uint64_t>(
      std::nearbyint(static_cast<double>(seconds) * TickClock::kTicksPerSecond));
  Services& s = services();
  // The wait ends at the n-th change of the counter, whenever within its tick the call came.
  s.frontend->WaitForTick(s.frontend->Ticks() + ticks, s.screen);
}

}  // namespace display
