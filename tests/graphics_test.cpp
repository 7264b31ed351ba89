/*
 * Checks the display's drawing calls pixel by pixel: windows and viewports, points, lines, boxes,
 * fills, mode changes and refused calls. The calls act on one shared display state, so each test
 * first sets a mode to get a clean screen, draws, then reads back both the pixels and the stored
 * state. Pixels() is indexed in screen coordinates, while the last point is kept relative to the
 * viewport, which is why expected values often differ by the viewport's corner. Expected counts
 * are written as sums of sides and areas, so that a missing or a stray pixel changes the total.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/errors.h"
#include "display/graphics/rounding.h"
#include "display/services.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

using display::PixelPoint;
using testing_support::CountColour;
using testing_support::Picture;
using testing_support::Pixels;

// Gives a reference to the live state, so it shows the effect of the latest call. A test that
// compares before and after has to keep a copy of its own.
const display::GraphicsState& Graphics() { return display::services().graphics; }

class GraphicsTest : public ::testing::Test {
 protected:
  // Setting the mode clears what an earlier test left in the shared display, so the tests don't
  // depend on their order.
  void SetUp() override { display::SetGraphicsMode(); }

  // The instrument's screen area: viewport (120, 80)-(520, 400), border 1, window
  // (0, -1.1)-(2 pi, 1.1) with y growing upwards.
  static void SetScreenArea() {
    // Both corners belong to the viewport, which makes it 401 by 321 pixels. The viewport comes
    // before the window because the window is scaled to it.
    display::SetViewport(120, 80, 520, 400, 1);
    display::SetWindow(0, -1.1f, static_cast<float>(static_cast<double>(3.141592653589f) * 2),
                       1.1f);
  }
};

TEST_F(GraphicsTest, GraphicsModeStartsBlackWithTheLastPointAtTheCentre) {
  // The fixture has already set the mode, so the screen is filled first; otherwise the black found
  // below would prove nothing.
  display::FillBox(0, 0, 639, 479, 9);
  display::SetGraphicsMode();
  EXPECT_EQ(CountColour(0, 0, 639, 479, 0), 640 * 480);
  EXPECT_EQ(Graphics().last, (PixelPoint{320, 240}));
  EXPECT_EQ(Graphics().pen_colour, 15);
  EXPECT_FALSE(Graphics().window_active);
}

// Both modes, and the start of a run, reset the whole display through one path: nothing a program
// set before, in either mode, survives it.
TEST(DisplayReset, EveryModeChangeStartsFromAFreshDisplay) {
  for (const display::Mode mode : {display::Mode::kGraphics, display::Mode::kText}) {
    SCOPED_TRACE(mode == display::Mode::kGraphics ? "graphics" : "text");
    // Dirties the text side in text mode and then, after a change of mode, the graphics side and
    // the text state again, so that the last change has something of each kind to clear.
    display::SetTextMode();
    display::SetTextColour(0x14);
    display::PrintText("texto");
    display::SetGraphicsMode();
    display::SetViewport(10, 20, 300, 200, 3);
    display::SetWindow(0, 0, 10, 10);
    // The turtle string is there for the cache, which must be empty again after the reset.
    display::DrawTurtle("C4 R20 D20");
    display::SetTextColour(9);
    display::SetCursor(7, 9);
    display::PrintText("x");

    if (mode == display::Mode::kGraphics) {
      display::SetGraphicsMode();
    } else {
      display::SetTextMode();
    }
    const display::Services& s = display::services();
    EXPECT_EQ(s.screen.mode, mode);
    EXPECT_EQ(CountColour(0, 0, 639, 479, 0), 640 * 480);
    display::TextScreen blank;
    EXPECT_EQ(s.screen.text, blank);
    EXPECT_FALSE(s.screen.cursor_visible);
    EXPECT_EQ(s.screen.cursor_row, 1);
    EXPECT_EQ(s.screen.cursor_column, 1);
    EXPECT_EQ(s.graphics, display::GraphicsState{});
    // The text colour is the one value here that depends on the mode: 15 after a change to
    // graphics, 7 after a change to text. The graphics state must equal its defaults in both.
    EXPECT_EQ(s.text, (display::TextState{.colour = mode == display::Mode::kGraphics ? 15 : 7}));
    EXPECT_TRUE(s.turtle_cache.entries.empty());
  }
}

TEST_F(GraphicsTest, ScreenAreaWindowMapsCornersAndCentre) {
  SetScreenArea();
  // The scale is the distance between the first and last pixel over the window's extent: 400 /
  // 6.2831855 = 63.66 across and 320 / 2.2 = 145.45 down. That puts the window's edges exactly on
  // the outermost pixels.
  EXPECT_EQ(Graphics().scale_x, 63.6619758605957f);
  EXPECT_EQ(Graphics().scale_y, 145.4545440673828f);
  struct Case {
    float x, y;
    int screen_x, screen_y;
  } cases[] = {{0, 0, 120, 240},
               {0, -1.1f, 120, 400},
               {6.2831855f, 1.1f, 520, 80},
               {3.1415927f, 0, 320, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    display::SetPoint(c.x, c.y, 4);
    EXPECT_EQ(Pixels().at(c.screen_x, c.screen_y), 4);
    // The last point is relative to the viewport's corner: the window's centre, screen (320, 240),
    // is kept as (200, 160).
    EXPECT_EQ(Graphics().last, (PixelPoint{c.screen_x - 120, c.screen_y - 80}));
  }
  // (7, 1.1) maps beyond the right edge: nothing is set, but the point is still the last one.
  display::SetPoint(7, 1.1f, 4);
  // 7 * 63.66 = 445.6, which rounds to 446, past the last column, 400. The count of 4 below is the
  // four points set in the loop and no more.
  EXPECT_EQ(Graphics().last, (PixelPoint{446, 0}));
  EXPECT_EQ(CountColour(120, 80, 520, 400, 4), 4);
}

TEST_F(GraphicsTest, MappedHalvesRoundToEven) {
  // With no window and a full-screen viewport, coordinates are pixels, so the rounding shows
  // directly: 0.5 goes down to 0 but 1.5 goes up to 2.
  struct Case {
    float x, y;
    int px, py;
  } cases[] = {
      {0.5f, 2.5f, 0, 2}, {1.5f, 3.5f, 2, 4}, {-0.5f, 120.5f, 0, 120}, {121.5f, 9, 122, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    display::SetPoint(c.x, c.y, 2);
    EXPECT_EQ(Graphics().last, (PixelPoint{c.px, c.py}));
    EXPECT_EQ(Pixels().at(c.px, c.py), 2);
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // 0.49999999999999994 catches rounding done by adding 0.5 and cutting, since that sum comes to 1
  // in a double. 1e15 + 0.5 is still exact in a double, so it is a true half and goes to the even
  // 1e15.
  const std::pair<double, double> cases[] = {
      {2.5, 2},           {3.5, 4},   {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {0.49999999999999994, 0},
      {1e15 + 0.5, 1e15}, {-7.25, -7}};
  for (auto [value, rounded] : cases) EXPECT_EQ(display::RoundHalfEven(value), rounded) << value;
}

TEST_F(GraphicsTest, ViewportBorderIsDrawnOnceOutsideTheViewport) {
  display::SetViewport(120, 80, 520, 400, 1);
  for (auto [x, y] : {std::pair{119, 79}, {521, 401}, {320, 79}, {119, 240}, {521, 79}}) {
    EXPECT_EQ(Pixels().at(x, y), 1) << x << ", " << y;
  }
  // The border's corners are (119, 79) and (521, 401). Its top and bottom are 403 pixels each with
  // the corners, which leaves 321 for each side, so no corner is counted twice.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 1), 2 * 403 + 2 * 321);
  EXPECT_EQ(Graphics().last, (PixelPoint{200, 160}));
  // Relative (0, 0) is the viewport's top-left pixel; a fresh LineTo starts at its centre.
  display::SetPoint(0, 0, 4);
  EXPECT_EQ(Pixels().at(120, 80), 4);
  // Setting the viewport again moves the last point back to the centre, (200, 160), after SetPoint
  // took it to (0, 0). The line to (200, 161) is then two pixels long.
  display::SetViewport(120, 80, 520, 400, 1);
  display::LineTo(200, 161, 5);
  EXPECT_EQ(Pixels().at(320, 240), 5);
  EXPECT_EQ(Pixels().at(320, 241), 5);
}

TEST_F(GraphicsTest, ViewportBorderSidesOffTheScreenAreLeftOut) {
  display::SetViewport(0, 0, 639, 100, 14);
  // The other sides would lie on row -1 and columns -1 and 640. The bottom side loses its two
  // corners with them, which leaves 640 pixels.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 14), 640);  // only the bottom side, row 101
  EXPECT_EQ(CountColour(0, 101, 639, 101, 14), 640);
}

TEST_F(GraphicsTest, WindowFillCoversExactlyTheScreenArea) {
  SetScreenArea();
  // The right edge, 7, lies beyond the window's 2 pi, so the box has to be clipped. Equal counts
  // inside the area and on the whole screen show that nothing spilled, and the border's count that
  // it was not painted over.
  display::FillBox(0, -1.1f, 7, 1.1f, 9);
  EXPECT_EQ(CountColour(120, 80, 520, 400, 9), 401 * 321);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 9), 401 * 321);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 1), 2 * 403 + 2 * 321);
}

TEST_F(GraphicsTest, RasteriserTakesTheStepAtHalfWay) {
  // At column 1 the true line is at y = 0.5, and the pixel goes to row 1. The same picture is
  // expected when the line is drawn from the other end, so a half way must not be settled by the
  // direction of travel.
  const std::vector<std::string> x_major = {"#..", ".##"};
  const std::vector<std::string> y_major = {"#.", ".#", ".#"};
  display::SetPoint(0, 0, 7);
  display::LineTo(2, 1, 7);
  EXPECT_EQ(Picture(0, 0, 3, 2, 7), x_major);
  display::SetGraphicsMode();
  display::SetPoint(2, 1, 7);
  display::LineTo(0, 0, 7);
  EXPECT_EQ(Picture(0, 0, 3, 2, 7), x_major);
  display::SetGraphicsMode();
  display::SetPoint(0, 0, 7);
  display::LineTo(1, 2, 7);
  EXPECT_EQ(Picture(0, 0, 2, 3, 7), y_major);
}

TEST_F(GraphicsTest, OnePixelLineSetsThatPixel) {
  // Colour 0 on a black screen just moves the last point, so the pixel found afterwards comes from
  // LineTo.
  display::SetPoint(5, 5, 0);
  display::LineTo(5, 5, 12);
  EXPECT_EQ(Picture(4, 4, 3, 3, 12), (std::vector<std::string>{"...", ".#.", "..."}));
}

TEST_F(GraphicsTest, ClippedLineFollowsTheTrueLineAndStopsAtTheTopRow) {
  display::SetViewport(120, 80, 520, 400, 1);
  // From the centre (screen 320, 240) towards (380, -120). The true line meets row 80 at
  // x = 346.67, so the drawn part is the segment to (347, 80), every row within half a pixel.
  display::LineTo(260, -200, 7);
  EXPECT_EQ(Graphics().last, (PixelPoint{260, -200}));
  // The line is steeper than it is wide, so it has one pixel in each row from 80 to 240: 161 in
  // all.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 7), 161);
  for (int y = 80; y <= 240; ++y) {
    // -1 stands for a row with no pixel. Since every row must have one and the total is 161, no
    // row can have two.
    int drawn = -1;
    for (int x = 300; x < 400; ++x) {
      if (Pixels().at(x, y) == 7) drawn = x;
    }
    ASSERT_GE(drawn, 0) << "row " << y;
    // The distance is measured to the clipped segment, 27 columns over 160 rows. At row 160 it is
    // at 320 + 80 * 27 / 160 = 333.5, so either neighbour passes.
    EXPECT_LE(std::abs(drawn - (320 + (240 - y) * 27 / 160.0)), 0.5) << "row " << y;
  }
  EXPECT_EQ(Pixels().at(347, 80), 7);
  EXPECT_EQ(Pixels().at(347, 79), 1);  // the border is not drawing ground

  // The next line starts from the unclipped end: a vertical from (380, -120) down to (380, 180).
  display::LineTo(260, 100, 4);
  EXPECT_EQ(CountColour(380, 80, 380, 180, 4), 101);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 4), 101);
}

TEST_F(GraphicsTest, LineFarOutsideIsClippedWithoutOverflow) {
  SetScreenArea();
  display::SetPoint(0, 0, 0);
  // About 611,000 pixels above and below the centre line, as the trace at 150 Vpp and 5 mV/div.
  display::LineTo(0.01f, 4200, 7);
  display::LineTo(0.02f, -4200, 7);
  // 4200 * 145.4545 is about 610909. The window's y grows upwards and the pixels' downwards, so y
  // = -4200 lies that far below the centre row, 160.
  EXPECT_EQ(Graphics().last.y, 160 + 610909);
  // Equal counts show that nothing was drawn outside the area; the two counts below show that the
  // clipped lines still reach its top and bottom rows.
  EXPECT_EQ(CountColour(120, 80, 520, 400, 7), CountColour(0, 0, 639, 479, 7));
  EXPECT_GT(CountColour(120, 80, 520, 80, 7), 0);
  EXPECT_GT(CountColour(120, 400, 520, 400, 7), 0);
}

TEST_F(GraphicsTest, ReadPointReportsOutsideAndStillMovesTheLastPoint) {
  display::SetViewport(120, 80, 520, 400, 1);
  display::SetPoint(3, 4, 6);
  EXPECT_EQ(display::ReadPoint(3, 4), 6);
  // -1 can't be mistaken for a colour, as 0 could. The viewport's relative pixels run from (0, 0)
  // to (400, 320), so (401, 321) is just past the far corner.
  EXPECT_EQ(display::ReadPoint(-1, 0), -1);
  EXPECT_EQ(Graphics().last, (PixelPoint{-1, 0}));
  EXPECT_EQ(display::ReadPoint(401, 321), -1);
  EXPECT_EQ(Graphics().last, (PixelPoint{401, 321}));
}

TEST_F(GraphicsTest, BoxCornersInAnyOrderDrawTheSameOutline) {
  const std::vector<std::string> outline = {"......", ".####.", ".#..#.", ".####.", "......"};
  struct Case {
    float x1, y1, x2, y2;
  } cases[] = {{11, 21, 14, 23}, {14, 23, 11, 21}, {14, 21, 11, 23}, {11, 23, 14, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    display::SetGraphicsMode();
    display::DrawBox(c.x1, c.y1, c.x2, c.y2, 4);
    EXPECT_EQ(Picture(10, 20, 6, 5, 4), outline);
    // The last point is the second corner as the caller gave it, not the bottom right one: for
    // (14, 23), (11, 21) it is (11, 21).
    EXPECT_EQ(Graphics().last, (PixelPoint{static_cast<int>(c.x2), static_cast<int>(c.y2)}));
    display::SetGraphicsMode();
    display::FillBox(c.x1, c.y1, c.x2, c.y2, 4);
    EXPECT_EQ(Picture(10, 20, 6, 5, 4),
              (std::vector<std::string>{"......", ".####.", ".####.", ".####.", "......"}));
    EXPECT_EQ(Graphics().last, (PixelPoint{static_cast<int>(c.x2), static_cast<int>(c.y2)}));
  }
}

TEST_F(GraphicsTest, PaintRegionStopsAtTheBorderColour) {
  display::DrawBox(1, 1, 5, 4, 4);
  display::SetPoint(3, 2, 4);  // an island of border colour inside
  // A seed on the border colour changes nothing.
  display::PaintRegion(1, 1, 2, 4);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 2), 0);
  // The box leaves columns 2 to 4 of rows 2 and 3 inside, six pixels. The island takes one, and
  // the fill has to go round it through row 3 to reach (4, 2).
  display::PaintRegion(2, 3, 2, 4);
  EXPECT_EQ(Picture(0, 0, 7, 6, 2), (std::vector<std::string>{".......", ".......", "..#.#..",
                                                              "..###..", ".......", "......."}));
  // Paint equal to the border: the fill spreads over every non-border pixel of the region.
  display::SetGraphicsMode();
  display::DrawBox(110, 70, 530, 410, 0);
  display::FillBox(0, 0, 639, 479, 3);
  display::DrawBox(110, 70, 530, 410, 0);
  display::DrawBox(119, 79, 521, 401, 0);
  // The seed lies between the two outlines. The expected count is the whole outer box, outlines
  // included, less the 401 by 321 pixels inside the inner one.
  display::PaintRegion(126, 76, 0, 0);
  EXPECT_EQ(CountColour(110, 70, 530, 410, 0), 421 * 341 - 401 * 321);
  EXPECT_EQ(CountColour(120, 80, 520, 400, 3), 401 * 321);
  EXPECT_EQ(Pixels().at(109, 69), 3);
}

TEST_F(GraphicsTest, PaintRegionFillsTheWholeScreenAndKeepsToTheViewport) {
  display::PaintRegion(10, 10, 5, 9);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 5), 640 * 480);
  display::SetViewport(100, 100, 199, 149, 9);
  // The viewport's border has colour 9 and the fill looks for 15, so the drawn border does not
  // stop it; the clip rectangle must.
  display::PaintRegion(0, 0, 6, 15);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 6), 100 * 50);
  EXPECT_EQ(Graphics().last, (PixelPoint{0, 0}));
}

// The region a fill must paint, found pixel by pixel: the pixels not of the border colour that
// are 4-connected to the seed within the clip rectangle.
display::Surface ReferenceFill(display::Surface pixels, int seed_x, int seed_y, int paint,
                               int border, int xmin, int ymin, int xmax, int ymax) {
  // Visited pixels are marked apart from the picture, because a pixel that already has the paint
  // colour still belongs to the region and must be passed through.
  std::vector<bool> seen(640 * 480);
  std::vector<std::pair<int, int>> work{{seed_x, seed_y}};
  std::vector<std::pair<int, int>> region;
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    // The bounds are tested first, so that a neighbour off the screen is dropped before it is used
    // as an index.
    if (x < xmin || x > xmax || y < ymin || y > ymax || seen[y * 640 + x] ||
        pixels.at(x, y) == border) {
      continue;
    }
    seen[y * 640 + x] = true;
    region.emplace_back(x, y);
    // A pixel can be put on the list by several neighbours; the test of seen drops the repeats and
    // so ends the search.
    work.insert(work.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
  }
  // Painting waits until the search is over, so every comparison with the border reads the
  // original colours.
  for (const auto& [x, y] : region) pixels.at(x, y) = static_cast<std::uint8_t>(paint);
  return pixels;
}

// Fills over a scribbled screen: borders with gaps, spirals and combs of the border colour, and
// pixels of the paint colour already inside the region, which must not stop the fill.
TEST_F(GraphicsTest, PaintRegionPaintsExactlyTheConnectedRegion) {
  struct Case {
    const char* name;
    int paint, border;
    bool viewport;
  } cases[] = {{"paint like the border", 4, 4, false},
               {"paint of pixels inside the region", 2, 4, false},
               {"paint of the background", 0, 4, false},
               {"within a viewport", 2, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display::SetGraphicsMode();
    // The fixed seed gives each case the same scribble, so the cases differ just in paint, border
    // and viewport, and a failure can be repeated.
    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i) {
      const auto x = static_cast<float>(random() % 640), y = static_cast<float>(random() % 480);
      const auto w = static_cast<float>(random() % 60), h = static_cast<float>(random() % 60);
      const int colour = static_cast<int>(random() % 3) * 2;  // 0, the paint 2 or the border 4
      if (i % 3 == 0) display::DrawBox(x, y, x + w, y + h, colour);
      if (i % 3 == 1) display::FillBox(x, y, x + w / 8, y + h / 8, colour);
      // The line starts where the previous call left the last point, the second corner of the
      // filled box, so it joins shapes across the screen.
      if (i % 3 == 2) display::LineTo(x, y, colour);
    }
    // A comb: teeth of the border colour one pixel apart, open at the top.
    for (int x = 200; x < 260; x += 2) {
      // The gaps are the odd columns. The seed (201, 350) below lies in one, so a fill from there
      // has to run along a passage one pixel wide.
      display::SetPoint(static_cast<float>(x), 300, 4);
      display::LineTo(static_cast<float>(x), 360, 4);
    }
    int xmin = 0, ymin = 0, xmax = 639, ymax = 479;
    if (c.viewport) {
      display::SetViewport(100, 90, 420, 410, 4);
      // The reference works in screen coordinates, so its bounds repeat the viewport's corners.
      xmin = 100, ymin = 90, xmax = 420, ymax = 410;
    }
    for (const auto& [sx, sy] : {std::pair{201, 350}, {320, 240}, {5, 470}, {630, 10}}) {
      SCOPED_TRACE(testing::Message() << "seed " << sx << ", " << sy);
      // In the viewport case (5, 470) and (630, 10) are outside and are passed over, as are seeds
      // that lie on the border colour.
      if (sx < xmin || sx > xmax || sy < ymin || sy > ymax) continue;
      if (Pixels().at(sx, sy) == c.border) continue;
      // Worked out anew for each seed, since the fills before it stay on the screen. It must come
      // before PaintRegion, which changes the pixels it reads.
      const display::Surface expected =
          ReferenceFill(Pixels(), sx, sy, c.paint, c.border, xmin, ymin, xmax, ymax);
      // PaintRegion takes coordinates relative to the viewport: within it, the seed (201, 350) is
      // passed as (101, 260).
      display::PaintRegion(static_cast<float>(sx - xmin), static_cast<float>(sy - ymin), c.paint,
                           c.border);
      ASSERT_TRUE(Pixels() == expected);
    }
  }
}

TEST_F(GraphicsTest, ColoursAreReducedToTheirLowFourBits) {
  // 0x1F is 31, whose low four bits are 15; 20 is 16 + 4, which leaves 4.
  display::SetPoint(1, 1, 0x1F);
  EXPECT_EQ(Pixels().at(1, 1), 15);
  display::FillBox(2, 2, 3, 3, 20);
  EXPECT_EQ(Pixels().at(3, 3), 4);
}

TEST(GraphicsFailures, IllegalCallsFailWithErrorFiveAndChangeNothing) {
  // The cases past the edge miss by one: the last row is 479 and the last column 639, so 480 and
  // 640 must already be refused.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"flat viewport", [] { display::SetViewport(10, 10, 10, 20, 1); }},
      {"viewport left of the screen", [] { display::SetViewport(-1, 0, 10, 10, 1); }},
      {"viewport below the screen", [] { display::SetViewport(0, 0, 10, 480, 1); }},
      {"viewport right of the screen", [] { display::SetViewport(0, 0, 640, 10, 1); }},
      {"window without width", [] { display::SetWindow(1, 0, 1, 2); }},
      {"window without height", [] { display::SetWindow(0, 2, 1, 2); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    display::SetGraphicsMode();
    // A viewport unlike the default makes a partial change visible: a refused call that had first
    // reset the state would not leave these values.
    display::SetViewport(5, 5, 50, 50, 2);
    const display::GraphicsState before = display::services().graphics;
    const display::Surface pixels = Pixels();
    try {
      call();
      // Reached when the call returns without throwing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const display::FatalError& e) {
      EXPECT_EQ(e.code, display::kIllegalFunctionCall);
    }
    EXPECT_EQ(display::services().graphics.last, before.last);
    EXPECT_EQ(display::services().graphics.clip_xmax, before.clip_xmax);
    // The refused viewports ask for border colour 1, so a border drawn before the check would show
    // here.
    EXPECT_TRUE(testing_support::SameScreen(pixels));
  }
}

TEST(GraphicsFailures, DrawingInTextModeFailsWithErrorFive) {
  // The arguments are ones graphics mode would take, so the failure comes from the mode alone.
  const std::vector<std::function<void()>> calls = {
      [] { display::SetViewport(1, 1, 9, 9, 1); },
      [] { display::SetWindow(0, 0, 1, 1); },
      [] { display::DrawBox(0, 0, 1, 1, 1); },
      [] { display::FillBox(0, 0, 1, 1, 1); },
      [] { display::LineTo(1, 1, 1); },
      [] { display::SetPoint(1, 1, 1); },
      [] { display::ReadPoint(1, 1); },
      [] { display::PaintRegion(1, 1, 1, 1); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    // Set again for each call, so that no call depends on what the one before it left.
    display::SetTextMode();
    try {
      calls[i]();
      ADD_FAILURE() << "no failure";
    } catch (const display::FatalError& e) {
      EXPECT_EQ(e.code, display::kIllegalFunctionCall);
    }
  }
}

}  // namespace
