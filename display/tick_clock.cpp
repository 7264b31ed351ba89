#include "display/tick_clock.h"

#include <cmath>

#include "display/display.h"
#include "display/errors.h"
#include "display/frontend.h"
#include "display/services.h"

namespace display {
namespace {

using Nanoseconds = std::chrono::nanoseconds;
// A period of the rate in nanoseconds. A remainder of it times the ticks of a period stays below
// 4.9e18, inside 64 bits, so the arithmetic below is exact for any time the clock can tell.
constexpr std::uint64_t kPeriod = TickClock::kSecondsPerPeriod * std::uint64_t{1'000'000'000};
constexpr std::uint64_t kTicks = TickClock::kTicksPerPeriod;

}  // namespace

std::uint64_t TickClock::TicksAt(Clock::time_point now) const {
  if (now <= start_) return 0;
  const auto elapsed =
      static_cast<std::uint64_t>(std::chrono::duration_cast<Nanoseconds>(now - start_).count());
  // floor(elapsed * kTicks / kPeriod), a whole period at a time.
  return elapsed / kPeriod * kTicks + elapsed % kPeriod * kTicks / kPeriod;
}

TickClock::Clock::time_point TickClock::TimeOfTick(std::uint64_t tick) const {
  // ceil(tick * kPeriod / kTicks) nanoseconds: at that moment the counter has reached the tick,
  // and a nanosecond before it had not.
  const std::uint64_t nanoseconds =
      tick / kTicks * kPeriod + (tick % kTicks * kPeriod + kTicks - 1) / kTicks;
  return start_ +
         std::chrono::ceil<Clock::duration>(Nanoseconds(static_cast<std::int64_t>(nanoseconds)));
}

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
