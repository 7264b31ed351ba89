/*
 * Measures display::Delay by the virtual tick counter of a headless front-end, read before and
 * after the call. The tests cover rounding to whole ticks, counting on from the current tick, and
 * the range of accepted times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/display.h"
#include "display/errors.h"
#include "display/services.h"
#include "frontends/headless/headless.h"

namespace {

class DelayTest : public testing::Test {
 protected:
  void SetUp() override { display::UseFrontend(&frontend_); }
  // Runs while frontend_ still exists, since the member is destroyed with the fixture.
  void TearDown() override { display::UseFrontend(nullptr); }

  // Ticks that pass during Delay(seconds) on the virtual clock.
  std::uint64_t TicksOf(float seconds) {
    const std::uint64_t before = frontend_.Ticks();
    display::Delay(seconds);
    return frontend_.Ticks() - before;
  }

  frontends::HeadlessFrontend frontend_;
};

TEST_F(DelayTest, TicksAreTheTimeRoundedHalfToEven) {
  struct Case {
    float seconds;
    std::uint64_t ticks;
  } cases[] = {
      {0.06f, 1},  // the closing notice's step: 1.09 ticks
      {0, 0},
      {-0.0f, 0},
      {0.0274f, 0},  // 0.4989 ticks
      {0.0275f, 1},  // 0.5007 ticks
      {1, 18},
      // 8192 s and 24576 s are exactly 149147.5 and 447442.5 ticks: the even neighbour wins.
      {8192, 149148},
      {24576, 447442},
      {86400, 1573040},
  };
  // The cases share one clock that keeps running, so only the difference in ticks tells.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TicksOf(c.seconds), c.ticks);
  }
}

TEST_F(DelayTest, CountsFromTheTickItIsCalledIn) {
  frontend_.WaitForTick(1000, display::services().screen);
  display::Delay(0.06f);
  display::Delay(0.06f);
  // Each delay is rounded by itself, 1.09 to 1, giving 1000 + 1 + 1.
  EXPECT_EQ(frontend_.Ticks(), 1002u);
}

TEST_F(DelayTest, TimesOutsideADayAreIllegal) {
  // -1e-7 is refused although it would round to 0 ticks; nextafter gives the first float above the
  // legal 86400.
  for (const float seconds :
       {-1e-7f, -1.0f, std::nextafter(86400.0f, 1e9f), 1e30f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(seconds);
    try {
      display::Delay(seconds);
      ADD_FAILURE() << "no error";
    } catch (const display::FatalError& e) {
      EXPECT_EQ(e.code, display::kIllegalFunctionCall);
    }
    // The error comes before any waiting, so the counter has not moved.
    EXPECT_EQ(frontend_.Ticks(), 0u);
  }
}

}  // namespace
