// The tick counter of the real front-ends on made-up moments: the counter at a moment, and the
// moment a wait for a tick sleeps until.
#include "display/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using display::TickClock;
using std::chrono::nanoseconds;

// A clock started at a moment far from the steady clock's zero, as a real one is.
const TickClock::Clock::time_point kStart = TickClock::Clock::time_point(std::chrono::hours(1000));

TEST(TickClock, CountsTheRateExactly) {
  const TickClock clock(kStart);
  struct Case {
    std::int64_t at_ns;
    std::uint64_t ticks;
  } cases[] = {
      {-1'000'000'000, 0},  // before the start
      {0, 0},
      {54'925'493, 0},  // a nanosecond before the first change (16384e9 / 298295 ns, rounded up)
      {54'925'494, 1},
      {1'000'000'000, 18},
      // 16384 seconds hold exactly 298295 ticks; the nanosecond before, one fewer.
      {16'384'000'000'000 - 1, 298294},
      {16'384'000'000'000, 298295},
      {86'400'000'000'000, 1573040},       // a day: 1573040.06 ticks
      {10 * 16'384'000'000'000, 2982950},  // whole periods add up without drifting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at_ns);
    EXPECT_EQ(clock.TicksAt(kStart + nanoseconds(c.at_ns)), c.ticks);
  }
}

// A Delay of N ticks from any moment within a tick sleeps until TimeOfTick of the tick it is to
// reach: one sleep, ending at the first nanosecond at which the counter shows that tick.
TEST(TickClock, ADelaysDeadlineIsTheFirstMomentOfItsTick) {
  const TickClock clock(kStart);
  const std::int64_t moments_ns[] = {
      0, 1, 27'000'000, 54'925'493, 999'999'999, 8'192'000'000'123, 86'400'000'000'000};
  const std::uint64_t delays[] = {0, 1, 2, 18, 298295, 298296, 1573040};
  for (const std::int64_t at_ns : moments_ns) {
    for (const std::uint64_t delay : delays) {
      SCOPED_TRACE(testing::Message() << delay << " ticks from " << at_ns << " ns");
      // The fake clock: the moment the delay is called, then the moment its one sleep ends.
      TickClock::Clock::time_point now = kStart + nanoseconds(at_ns);
      const std::uint64_t tick = clock.TicksAt(now) + delay;
      const TickClock::Clock::time_point deadline = clock.TimeOfTick(tick);
      if (deadline > now) now = deadline;
      EXPECT_EQ(clock.TicksAt(now), tick);
      if (delay > 0) {
        EXPECT_EQ(clock.TicksAt(deadline - nanoseconds(1)), tick - 1);
      }
    }
  }
}

TEST(TickClock, EveryTicksMomentIsTheFirstAtWhichItShows) {
  const TickClock clock(kStart);
  for (const std::uint64_t tick :
       {std::uint64_t{1}, std::uint64_t{17}, std::uint64_t{18}, std::uint64_t{298294},
        std::uint64_t{298295}, std::uint64_t{298296}, std::uint64_t{1573040},
        std::uint64_t{1'000'000'000}}) {
    SCOPED_TRACE(tick);
    const TickClock::Clock::time_point at = clock.TimeOfTick(tick);
    EXPECT_EQ(clock.TicksAt(at), tick);
    EXPECT_EQ(clock.TicksAt(at - nanoseconds(1)), tick - 1);
  }
  EXPECT_EQ(clock.TimeOfTick(0), kStart);
  EXPECT_EQ(clock.TimeOfTick(298295), kStart + std::chrono::seconds(16384));
}

}  // namespace
