#include "app/title_banner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/front_panel.h"
#include "app/graticule.h"
#include "app/instrument.h"
#include "app/state.h"
#include "display/display.h"
#include "display/graphics/font.h"
#include "tests/support/colour_picture.h"
#include "tests/support/testing.h"

namespace {

using testing_support::ColourPicture;
using testing_support::CountColour;
using testing_support::Pixels;

constexpr std::string_view kTitle = "Simulador de osciloscopio";

// The title's lit pixels as the font draws them in row 20 from column 20: x 152.., y 304..319.
bool TitleLit(int x, int y) {
  const int i = (x - 152) / 8;
  return display::GlyphPixel(static_cast<std::uint8_t>(kTitle[i]), (x - 152) % 8, y - 304);
}

// The banner's pixels: the 3 x 3 outline, without its centre, of every lit pixel read back.
std::set<std::pair<int, int>> EnlargedTitle() {
  std::set<std::pair<int, int>> ink;
  for (int y = 304; y <= 319; ++y) {
    for (int x = 152; x <= 350; ++x) {
      if (!TitleLit(x, y)) continue;
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
          if (i != 1 || j != 1) ink.insert({2 * x - 182 + i, 2 * y - 590 + j});
        }
      }
    }
  }
  return ink;
}

// The smallest rectangle holding every black pixel of the rectangle (x1, y1)-(x2, y2).
struct Bounds {
  int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
};
Bounds BlackBounds(int x1, int y1, int x2, int y2) {
  Bounds b;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (Pixels().at(x, y) != 0) continue;
      b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
    }
  }
  return b;
}

// The banner and logo as the panel draws them: on the cyan screen inside the bezel.
class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override { app::DrawFrontPanel(); }
};

TEST_F(BannerTest, EveryLitPixelOfTheTitleBecomesASquareAtTwiceItsPlace) {
  const auto ink = EnlargedTitle();
  // Inside the inner frame: black exactly on the squares, cyan everywhere else.
  int wrong = 0;
  for (int y = 13; y <= 50; ++y) {
    for (int x = 111; x <= 529; ++x) wrong += Pixels().at(x, y) != (ink.contains({x, y}) ? 0 : 3);
  }
  EXPECT_EQ(wrong, 0);
  // Wholly inside the inner frame, within x 122..520 and y 18..50.
  const Bounds title = BlackBounds(111, 13, 529, 50);
  EXPECT_GE(title.x1, 122);
  EXPECT_LE(title.x2, 520);
  EXPECT_GE(title.y1, 18);
  EXPECT_LE(title.y2, 50);
}

TEST_F(BannerTest, SquaresLeaveHolesAtOddPixelsAndSpacesStayEmpty) {
  int odd_black = 0;
  for (int y = 13; y <= 50; y += 2) {
    for (int x = 111; x <= 529; x += 2) odd_black += Pixels().at(x, y) == 0;
  }
  EXPECT_EQ(odd_black, 0);
  // A space cell from x0 maps onto x 2 x0 - 182 .. 2 x0 - 166; its neighbours' squares reach only
  // the first and last of those columns.
  for (std::size_t i = 0; i < kTitle.size(); ++i) {
    if (kTitle[i] != ' ') continue;
    const int x0 = 152 + 8 * static_cast<int>(i);
    SCOPED_TRACE(x0);
    EXPECT_EQ(CountColour(2 * x0 - 181, 13, 2 * x0 - 167, 50, 3), 15 * 38);
  }
  // A stroke one pixel thick becomes a band three thick with a dotted middle line: the top of the
  // enlarged "S".
  EXPECT_EQ(ColourPicture(122, 20, 19, 8), (std::vector<std::string>{
                                               "...................",
                                               "...................",
                                               "..###########......",
                                               "..#.#.#.#.#.#......",
                                               "###############....",
                                               "#.#.#.....#.#.#....",
                                               "#####.....#####....",
                                               "#.#.#.....#.#.#....",
                                           }));
}

TEST_F(BannerTest, BandIsLightGreyExactlyBetweenTheFrames) {
  // Both frames black, the four-pixel band between them grey, cyan just outside.
  const auto ring = [](int x1, int y1, int x2, int y2, int colour) {
    return CountColour(x1, y1, x2, y1, colour) + CountColour(x1, y2, x2, y2, colour) +
           CountColour(x1, y1 + 1, x1, y2 - 1, colour) +
           CountColour(x2, y1 + 1, x2, y2 - 1, colour);
  };
  const auto ring_size = [](int x1, int y1, int x2, int y2) { return 2 * (x2 - x1 + y2 - y1); };
  EXPECT_EQ(ring(105, 7, 535, 56, 0), ring_size(105, 7, 535, 56));
  EXPECT_EQ(ring(110, 12, 530, 51, 0), ring_size(110, 12, 530, 51));
  for (int inset = 1; inset <= 4; ++inset) {
    SCOPED_TRACE(inset);
    EXPECT_EQ(ring(105 + inset, 7 + inset, 535 - inset, 56 - inset, 7),
              ring_size(105 + inset, 7 + inset, 535 - inset, 56 - inset));
  }
  EXPECT_EQ(ring(104, 6, 536, 57, 3), ring_size(104, 6, 536, 57));
}

TEST(SmallTitle, StandsInTheScreenAreaUntilTheGraticuleCoversIt) {
  app::DrawFrontPanel();
  int wrong = 0;
  for (int y = 304; y <= 319; ++y) {
    for (int x = 152; x <= 351; ++x) wrong += Pixels().at(x, y) != (TitleLit(x, y) ? 7 : 0);
  }
  EXPECT_EQ(wrong, 0);
  app::SetInitialState();
  app::SetScreenArea();
  app::DrawGraticule();
  EXPECT_EQ(CountColour(120, 80, 520, 400, 7), 0);
  EXPECT_EQ(CountColour(120, 80, 520, 400, 1) + CountColour(120, 80, 520, 400, 0), 401 * 321);
}

TEST_F(BannerTest, PlateHasItsLightEdgeOnlyOnTheRightAndAtTheBottom) {
  // The plate's corners: top left, top right, bottom left, bottom right.
  EXPECT_EQ(ColourPicture(4, 6, 5, 5),
            (std::vector<std::string>{".....", ".....", "..ddd", "..ddd", "..ddd"}));
  EXPECT_EQ(ColourPicture(88, 6, 7, 5),
            (std::vector<std::string>{".......", ".......", "dddww..", "dddww..", "dddww.."}));
  EXPECT_EQ(
      ColourPicture(4, 22, 5, 7),
      (std::vector<std::string>{"..ddd", "..ddd", "..ddd", "..www", "..www", ".....", "....."}));
  EXPECT_EQ(ColourPicture(88, 22, 7, 7),
            (std::vector<std::string>{"dddww..", "dddww..", "dddww..", "wwwww..", "wwwww..",
                                      ".......", "......."}));
  EXPECT_EQ(CountColour(91, 8, 92, 26, 7), 2 * 19);
  EXPECT_EQ(CountColour(6, 25, 92, 26, 7), 2 * 87);
  // The plate itself holds only dark grey and the black lettering.
  EXPECT_EQ(CountColour(6, 8, 90, 24, 8) + CountColour(6, 8, 90, 24, 0), 85 * 17);
}

TEST_F(BannerTest, LetteringIsBlackOnRows13To20AndTheMarkStaysOnThePlate) {
  // "(C)" on columns 11 to 24, then the mark from column 29.
  EXPECT_EQ(ColourPicture(10, 12, 67, 10),
            (std::vector<std::string>{
                "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
                "ddd#dddddddd#ddddddd###ddd####dd###dd###d#ddddd###ddd####dd###ddddd",
                "dd#ddd###dddd#ddddd#ddd#d#ddddd#ddd#dd#dd#dddd#ddd#d#ddddd#ddd#dddd",
                "d#ddd#ddd#dddd#dddd#ddd#d#ddddd#dddddd#dd#dddd#ddd#d#ddddd#dddddddd",
                "d#ddd#dddddddd#dddd#ddd#dd###dd#dddddd#dd#dddd#ddd#dd###dd#dddddddd",
                "d#ddd#dddddddd#dddd#ddd#ddddd#d#dddddd#dd#dddd#ddd#ddddd#d#dddddddd",
                "d#ddd#ddd#dddd#dddd#ddd#ddddd#d#dddddd#dd#dddd#ddd#ddddd#d#dddddddd",
                "dd#ddd###dddd#ddddd#ddd#ddddd#d#ddd#dd#dd#dddd#ddd#ddddd#d#ddd#d##d",
                "ddd#dddddddd#ddddddd###dd####ddd###dd###d####dd###dd####ddd###dd##d",
                "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
            }));
  // The mark, everything black on the plate right of the ")": columns 29 to 90, rows 13 to 20.
  const Bounds mark = BlackBounds(25, 8, 90, 24);
  EXPECT_EQ(mark.x1, 29);
  EXPECT_LE(mark.x2, 90);
  EXPECT_EQ(mark.y1, 13);
  EXPECT_EQ(mark.y2, 20);
}

}  // namespace
