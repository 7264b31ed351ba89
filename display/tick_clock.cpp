#include "display/tick_clock.h"

#include <cmath>

namespace display {

std::uint64_t TickClock::TicksAt(Clock::time_point now) const {
  if (now <= start_) return 0;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  return static_cast<std::uint64_t>(seconds * kTicksPerSecond);
}

TickClock::Clock::time_point TickClock::TimeOfTick(std::uint64_t tick) const {
  // Round up so that at the returned moment the counter has surely reached the tick.
  const auto nanoseconds =
      static_cast<std::int64_t>(std::ceil(static_cast<double>(tick) / kTicksPerSecond * 1e9));
  return start_ + std::chrono::nanoseconds(nanoseconds);
}

}  // namespace display
