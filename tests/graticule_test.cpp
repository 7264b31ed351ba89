#include "app/graticule.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/instrument.h"
#include "app/state.h"
#include "display/display.h"
#include "display/services.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using testing_support::Pixels;

// The graticule at a pixel of the screen area, relative to its top-left corner: black grid lines
// every 40 pixels, black ticks 9 pixels long every 8 pixels along both centre axes, blue between.
int GraticuleColour(int x, int y) {
  const bool grid = x % 40 == 0 || y % 40 == 0;
  const bool row_tick = x >= 8 && x % 8 == 0 && std::abs(y - 160) <= 4;
  const bool column_tick = y >= 8 && y % 8 == 0 && std::abs(x - 200) <= 4;
  return grid || row_tick || column_tick ? 0 : 1;
}

TEST(DrawGraticule, RepaintsExactlyTheScreenArea) {
  app::SetInitialState();
  display::SetGraphicsMode();
  // A panel colour all around, the border, then a trace and two text cells (white on black) in
  // the area, one in its top-left corner and one reaching its bottom-right corner.
  Pixels().Fill(3);
  app::SetScreenArea();
  display::SetPoint(0, 0, 0);
  for (float x = 0; x < 6.3f; x += 0.5f) display::LineTo(x, x / 6, 7);
  for (int left : {120, 513}) {
    const int top = left == 120 ? 80 : 385;
    for (int y = top; y < top + 16; ++y) {
      for (int x = left; x < left + 8; ++x) Pixels().at(x, y) = (x + y) % 2 == 0 ? 15 : 0;
    }
  }
  display::Surface expected = Pixels();
  for (int y = 80; y <= 400; ++y) {
    for (int x = 120; x <= 520; ++x) expected.at(x, y) = GraticuleColour(x - 120, y - 80);
  }

  app::DrawGraticule();

  EXPECT_TRUE(testing_support::SameScreen(expected));
  EXPECT_EQ(display::services().graphics.last, (display::PixelPoint{200, 320}));
  EXPECT_EQ(display::services().graphics.pen_colour, 0);
}

// The first screen: the sine in light grey over the graticule, and nothing else in the area.
TEST(DrawGraticule, LiesUnderTheFirstTrace) {
  EXPECT_EQ(testing_support::RunSession().ending, display::Ending::kSessionEnded);
  for (int y = 80; y <= 400; ++y) {
    for (int x = 120; x <= 520; ++x) {
      const int colour = Pixels().at(x, y);
      if (colour == 7) continue;
      ASSERT_EQ(colour, GraticuleColour(x - 120, y - 80)) << "at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
