#include "app/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/front_panel.h"
#include "app/state.h"
#include "display/display.h"
#include "display/services.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using testing_support::CountColour;
using testing_support::Pixels;
using testing_support::RunSession;

// The trace draws only inside the screen area: every pixel outside it is as it was before.
::testing::AssertionResult SameOutsideScreenArea(const display::Surface& before) {
  return testing_support::SameScreen(
      before, [](int x, int y) { return x >= 120 && x <= 520 && y >= 80 && y <= 400; });
}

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

TEST(RangeTables, LabelsAndValuesAtTheJumpAndTheEnds) {
  app::FillRangeTables();
  EXPECT_EQ(app::TimeLabel[15], "  5 \xE6s");
  EXPECT_EQ(app::TimeLabel[16], "500 ns");
  EXPECT_EQ(app::TimeValue[15], 0.000005f);
  EXPECT_EQ(app::TimeValue[16], 0.0000005f);
  EXPECT_EQ(app::VoltValue[11], 0.005f);
  EXPECT_EQ(app::TimeValue[17], 0.0000002f);
  EXPECT_EQ(app::VoltValue[0], 20);
  EXPECT_EQ(app::TimeValue[0], 0.5f);
  for (const auto& label : app::VoltLabel) EXPECT_EQ(label.size(), 6u) << label;
  for (const auto& label : app::TimeLabel) EXPECT_EQ(label.size(), 6u) << label;
}

// Rows of the screen area that hold trace pixels (colour 7) in column x.
std::pair<int, int> TraceRows(int x) {
  int top = 480, bottom = -1;
  for (int y = 80; y <= 400; ++y) {
    if (Pixels().at(x, y) == 7) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {top, bottom};
}

TEST(FirstScreen, OnePeriodFromTheLeftEndOfTheCentreLine) {
  EXPECT_EQ(RunSession().ending, display::Ending::kSessionEnded);
  EXPECT_EQ(app::Cycles, 0.99999994f);
  EXPECT_EQ(Pixels().at(120, 240), 7);
  int top = 480, bottom = -1;
  for (int x = 120; x <= 520; ++x) {
    auto [t, b] = TraceRows(x);
    top = std::min(top, t);
    bottom = std::max(bottom, b);
  }
  // A peak of 0.7 units is 101.8 pixels from the centre row, on both sides.
  EXPECT_EQ(top, 240 - 102);
  EXPECT_EQ(bottom, 240 + 102);
  // It crosses the centre line near the middle and ends on it: the last of the 629 samples, at
  // x = 6.2800488, lies 0.3 pixels below the centre line in column 520.
  EXPECT_EQ(Pixels().at(320, 240), 7);
  EXPECT_EQ(display::services().graphics.last, (display::PixelPoint{400, 160}));
  EXPECT_EQ(TraceRows(520), (std::pair{240, 240}));
  // Outside the screen area the light grey is the panel's own: its texts, the banner's band and
  // the logo's edge.
  const int grey_outside = CountColour(0, 0, 639, 479, 7) - CountColour(120, 80, 520, 400, 7);
  app::DrawFrontPanel();
  EXPECT_EQ(grey_outside, CountColour(0, 0, 639, 479, 7) - CountColour(120, 80, 520, 400, 7));
}

// The screen names the colour the trace is drawn in, for a front-end that shrinks the picture;
// the text screen has no trace.
TEST(Trace, TheScreenNamesTheTracesColour) {
  RunSession();
  EXPECT_EQ(display::services().screen.trace_colour, 7);
  EXPECT_EQ(Pixels().at(120, 240), display::services().screen.trace_colour);
  display::SetTextMode();
  EXPECT_EQ(display::services().screen.trace_colour, -1);
}

TEST(Trace, OneHertzAt200NanosecondsIsAFlatLine) {
  RunSession();
  const display::Surface before = Pixels();
  app::FrequencyHz = 1;
  app::SecondsPerDiv = app::TimeValue[17];
  app::ComputeCycles();
  app::DrawTrace();
  EXPECT_EQ(CountColour(120, 240, 520, 240, 7), 401);
  EXPECT_EQ(CountColour(120, 80, 520, 400, 7), 401);
  EXPECT_TRUE(SameOutsideScreenArea(before));
}

TEST(Trace, HugeAmplitudeIsClippedExactlyToTheScreenArea) {
  RunSession();
  const display::Surface before = Pixels();
  app::AmplitudeVpp = 150;
  app::VoltsPerDiv = app::VoltValue[11];
  app::DrawTrace();
  // Nothing outside the screen area changes, and the near-vertical strokes run from row 80 to
  // row 400 at the zero crossings.
  EXPECT_TRUE(SameOutsideScreenArea(before));
  EXPECT_GT(CountColour(120, 80, 520, 80, 7), 0);
  EXPECT_GT(CountColour(120, 400, 520, 400, 7), 0);
  EXPECT_EQ(TraceRows(320), (std::pair{80, 400}));
}

}  // namespace
