#pragma once

#include <chrono>
#include <cstdint>

namespace display {

// The tick counter of the real front-ends, derived from the monotonic clock at exactly
// 18.20648193359375 ticks a second.
class TickClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kTicksPerSecond = 18.20648193359375;
  // The rate as the fraction it is, 298295 ticks in 16384 seconds, for arithmetic in whole
  // numbers.
  static constexpr std::int64_t kTicksPerPeriod = 298295;
  static constexpr std::int64_t kSecondsPerPeriod = 16384;
  static_assert(static_cast<double>(kTicksPerPeriod) / kSecondsPerPeriod == kTicksPerSecond);

  TickClock() : start_(Clock::now()) {}
  // Counting from another moment: the web page's own clock, whose zero is the page's load; a
  // test's made-up moments.
  explicit TickClock(Clock::time_point start) : start_(start) {}

  // Tick changes since the start, at time `now`.
  std::uint64_t TicksAt(Clock::time_point now) const;
  std::uint64_t Ticks() const { return TicksAt(Clock::now()); }

  // The first moment, to the clock's resolution, at which the counter has reached `tick`: the
  // deadline a wait for that tick sleeps until, in one step.
  Clock::time_point TimeOfTick(std::uint64_t tick) const;

 private:
  Clock::time_point start_;
};

}  // namespace display
