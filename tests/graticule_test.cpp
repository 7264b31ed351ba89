#include "app/graticule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/instrument.h"
#include "app/state.h"
#include "display/display.h"
#include "display/services.h"
#include "tests/testing.h"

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

bool InScreenArea(int x, int y) { return x >= 120 && x <= 520 && y >= 80 && y <= 400; }

// Counts the pixels that differ from `expected(x, y)` on the whole screen and names the first.
template <typename Expected>
void ExpectScreen(Expected expected) {
  int differing = 0;
  std::string first;
  for (int y = 0; y < display::Surface::kHeight; ++y) {
    for (int x = 0; x < display::Surface::kWidth; ++x) {
      const int want = expected(x, y);
      if (Pixels().at(x, y) == want) continue;
      if (differing++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") expected " +
                std::to_string(want) + ", got " + std::to_string(Pixels().at(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first differing pixel " << first;
}

TEST(DrawGraticule, RepaintsExactlyTheScreenArea) {
  app::SetInitialState();
  display::SetGraphicsMode();
  // A panel colour all around, the border, then a trace and text cells inside the area, up to its
  // corners.
  Pixels().Fill(3);
  app::SetScreenArea();
  display::SetPoint(0, 0, 0);
  for (float x = 0; x < 6.3f; x += 0.5f) display::LineTo(x, x / 6, 7);
  for (int x = 120; x < 136; ++x) Pixels().at(x, 80) = 15;
  for (int y = 384; y <= 400; ++y) Pixels().at(520, y) = 0;
  const display::Surface before = Pixels();

  app::DrawGraticule();

  ExpectScreen([&](int x, int y) {
    return InScreenArea(x, y) ? GraticuleColour(x - 120, y - 80) : before.at(x, y);
  });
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
