#include "display/tick_clock.h"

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

}  // namespace display
