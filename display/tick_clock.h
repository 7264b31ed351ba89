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

  TickClock() : start_(Clock::now()) {}
  // Counting from another moment: the web page's own clock, whose zero is the page's load.
  explicit TickClock(Clock::time_point start) : start_(start) {}

  // Tick changes since the start, at time `now`.
  std::uint64_t TicksAt(Clock::time_point now) const;
  std::uint64_t Ticks() const { return TicksAt(Clock::now()); }

  // The moment at which the counter reaches `tick`.
  Clock::time_point TimeOfTick(std::uint64_t tick) const;

 private:
  Clock::time_point start_;
};

}  // namespace display
