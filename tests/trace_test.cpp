#include "app/trace.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/state.h"
#include "tests/testing.h"

namespace {

using testing_support::Pixels;
using testing_support::RunSession;

TEST(ComputeCycles, CornersOfTheSettings) {
  app::SetInitialState();
  app::FillRangeTables();
  struct Case {
    float frequency, seconds_per_div, cycles;
  } cases[] = {{1000, 0.0001f, 0.99999994f},
               {1, 0.0000002f, 0.000002f},
               {1000, 0.5f, 5000},
               {200000, 0.5f, 1000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    app::FrequencyHz = c.frequency;
    app::SecondsPerDiv = c.seconds_per_div;
    app::ComputeCycles();
    EXPECT_EQ(app::Cycles, c.cycles);
  }
}

TEST(FirstScreen, TraceStartsOnTheCentreLineAndPeaksAbout102PixelsUp) {
  EXPECT_EQ(RunSession().ending, display::Ending::kSessionEnded);
  EXPECT_EQ(app::Cycles, 0.99999994f);
  EXPECT_EQ(Pixels().at(120, 240), 7);
  int top = 480;
  for (int y = 80; y <= 400; ++y) {
    for (int x = 120; x <= 520; ++x) {
      if (Pixels().at(x, y) == 7) top = std::min(top, y);
    }
  }
  EXPECT_EQ(top, 240 - 102);
}

}  // namespace
