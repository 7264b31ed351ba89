#include "app/front_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/instrument.h"
#include "app/state.h"
#include "display/display.h"
#include "display/graphics/font.h"
#include "display/services.h"
#include "display/text/utf8.h"
#include "tests/support/colour_picture.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using testing_support::ColourPicture;
using testing_support::CountColour;
using testing_support::Pixels;
using testing_support::RunSession;

// The labels as the user reads them, in UTF-8; the test turns them into code page 437 through the
// font's own table, so a wrong byte in the panel's texts shows up as a wrong glyph.
struct Label {
  int column, row;
  std::string_view text;
  int colour;
};
constexpr Label kLabels[] = {
    {69, 2, "[Esc]", 7},
    {75, 2, "Salir", 7},
    {2, 4, "DIV / V", 7},
    {73, 4, "DIV / t", 7},
    {2, 6, "200 mV", 7},
    {74, 6, "100 µs", 7},
    {2, 10, "T", 7},
    {4, 10, "ensión", 7},
    {2, 12, "   1 Vpp", 7},
    {69, 10, "F", 7},
    {71, 10, "recuencia", 7},
    {71, 12, "  1.0 KHz", 7},
    {20, 27, "Pulsa una de las teclas recuadradas en", 7},
    {58, 27, " rojo", 4},
    {4, 29, "[↑]", 7},
    {8, 29, "Amplia señal", 7},
    {22, 29, "[↓]", 7},
    {26, 29, "Reduce señal", 7},
    {40, 29, "[←]", 7},
    {44, 29, "Estrecha señal", 7},
    {60, 29, "[→]", 7},
    {64, 29, "Ensancha señal", 7},
};

struct KeyBox {
  int x, y, width;
};
constexpr KeyBox kKeyBoxes[] = {{4, 141, 15},   {540, 141, 15}, {541, 13, 46}, {21, 445, 30},
                                {165, 445, 30}, {309, 445, 30}, {469, 445, 30}};

std::string ToCp437(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const display::Utf8Character c = display::DecodeUtf8(utf8, i);
    const auto byte = display::UnicodeToCp437(c.code_point);
    EXPECT_TRUE(c.length > 0 && byte.has_value()) << "byte " << i << " of " << utf8;
    bytes += static_cast<char>(byte.value_or('?'));
    i += std::max<std::size_t>(c.length, 1);
  }
  return bytes;
}

// The ring of a key box at this inset: 0 is its black edge, 1 to 3 its red band.
bool OnKeyBoxRing(const KeyBox& box, int inset, int x, int y) {
  const int x1 = box.x + inset, y1 = box.y + inset;
  const int x2 = box.x + box.width - inset, y2 = box.y + 20 - inset;
  const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
  return inside && (x == x1 || x == x2 || y == y1 || y == y2);
}

bool OnAnyKeyBox(int x, int y) {
  for (const KeyBox& box : kKeyBoxes) {
    for (int inset = 0; inset <= 3; ++inset) {
      if (OnKeyBoxRing(box, inset, x, y)) return true;
    }
  }
  return false;
}

class FrontPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { app::DrawFrontPanel(); }
};

TEST_F(FrontPanelTest, EveryLabelStandsInItsCellsInItsColourOnBlack) {
  for (const Label& label : kLabels) {
    SCOPED_TRACE(label.text);
    const std::string bytes = ToCp437(label.text);
    int wrong = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int x0 = 8 * (label.column + static_cast<int>(i) - 1), y0 = 16 * (label.row - 1);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          // The key boxes come after the labels and overdraw them; their own test checks those.
          if (OnAnyKeyBox(x0 + x, y0 + y)) continue;
          const int expected =
              display::GlyphPixel(static_cast<std::uint8_t>(bytes[i]), x, y) ? label.colour : 0;
          wrong += Pixels().at(x0 + x, y0 + y) != expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(FrontPanelTest, KeyBoxesAreABlackEdgeAroundARedBandThreePixelsWide) {
  for (const KeyBox& box : kKeyBoxes) {
    SCOPED_TRACE(box.x);
    for (int inset = 0; inset <= 3; ++inset) {
      const int colour = inset == 0 ? 0 : 4;
      int wrong = 0;
      for (int y = box.y; y <= box.y + 20; ++y) {
        for (int x = box.x; x <= box.x + box.width; ++x) {
          if (OnKeyBoxRing(box, inset, x, y)) wrong += Pixels().at(x, y) != colour;
        }
      }
      EXPECT_EQ(wrong, 0) << "ring " << inset;
    }
  }
}

// Each key box the panel draws stands for its key, over exactly the pixels it covers, and
// nothing else does; the box's key is the one whose legend it frames.
TEST_F(FrontPanelTest, EveryKeyBoxStandsForItsKeyOverThePixelsItCovers) {
  using display::KeyString;
  using display::NamedKey;
  const std::string keys[] = {"T",
                              "F",
                              std::string(KeyString(NamedKey::kEsc)),
                              std::string(KeyString(NamedKey::kUp)),
                              std::string(KeyString(NamedKey::kDown)),
                              std::string(KeyString(NamedKey::kLeft)),
                              std::string(KeyString(NamedKey::kRight))};
  const std::vector<display::KeyBox>& boxes = display::services().screen.key_boxes;
  ASSERT_EQ(boxes.size(), std::size(kKeyBoxes));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    const KeyBox& drawn = kKeyBoxes[i];
    EXPECT_EQ(boxes[i], (display::KeyBox{drawn.x, drawn.y, drawn.width + 1, 21, keys[i]}));
  }
  // Every pixel of the screen: a box's key exactly where its outline or band is drawn or inside.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::optional<std::string> key =
          display::KeyAt(display::services().screen, (x + 0.5) / 640, (y + 0.5) / 480);
      bool covered = false;
      for (const KeyBox& box : kKeyBoxes) {
        covered |= x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + 20;
      }
      ASSERT_EQ(key.has_value(), covered) << x << ", " << y;
    }
  }
}

// The band crosses the boxed cells: their top row and two bottom rows turn red, and so does the
// leftmost column of a "[" cell; around "T" and "F" the band's sides stay one pixel outside.
TEST_F(FrontPanelTest, RedBandsCrossTheLegendsCells) {
  struct Legend {
    int column, row, cells;
    bool bracket;
  } legends[] = {{2, 10, 1, false}, {69, 10, 1, false}, {69, 2, 5, true}, {4, 29, 3, true},
                 {22, 29, 3, true}, {40, 29, 3, true},  {60, 29, 3, true}};
  for (const Legend& legend : legends) {
    SCOPED_TRACE(testing::Message() << "column " << legend.column << ", row " << legend.row);
    const int x1 = 8 * (legend.column - 1), x2 = x1 + 8 * legend.cells - 1;
    const int y1 = 16 * (legend.row - 1), y2 = y1 + 15;
    const int width = x2 - x1 + 1;
    EXPECT_EQ(CountColour(x1, y1, x2, y1, 4), width);
    EXPECT_EQ(CountColour(x1, y2 - 1, x2, y2, 4), 2 * width);
    if (legend.bracket) {
      EXPECT_EQ(CountColour(x1, y1, x1, y2, 4), 16);
    } else {
      EXPECT_EQ(CountColour(x1 - 1, y1, x1 - 1, y2, 4), 16);
      EXPECT_EQ(CountColour(x2 + 1, y1, x2 + 1, y2, 4), 16);
      EXPECT_EQ(CountColour(x1, y1 + 1, x2, y2 - 2, 4), 0);
    }
  }
  // Box 1 around the "T" of Tensión (cell x 8..15, y 144..159).
  EXPECT_EQ(
      ColourPicture(3, 140, 18, 23),
      (std::vector<std::string>{
          "..................", ".################.", ".#rrrrrrrrrrrrrr#.", ".#rrrrrrrrrrrrrr#.",
          ".#rrrrrrrrrrrrrr#.", ".#rrr########rrr#.", ".#rrrwwwwwwwwrrr#.", ".#rrrww#ww#wwrrr#.",
          ".#rrrw##ww##wrrr#.", ".#rrr###ww###rrr#.", ".#rrr###ww###rrr#.", ".#rrr###ww###rrr#.",
          ".#rrr###ww###rrr#.", ".#rrr###ww###rrr#.", ".#rrr###ww###rrr#.", ".#rrr##wwww##rrr#.",
          ".#rrr########rrr#.", ".#rrr########rrr#.", ".#rrrrrrrrrrrrrr#.", ".#rrrrrrrrrrrrrr#.",
          ".#rrrrrrrrrrrrrr#.", ".################.", "..................",
      }));
}

TEST_F(FrontPanelTest, BezelIsBlackBetweenItsOutlinesAndTheScreenAreaStaysCyan) {
  // Outer edge (110, 70)-(530, 410), inner edge (119, 79)-(521, 401): ten pixels on each side.
  EXPECT_EQ(CountColour(110, 70, 530, 79, 0), 421 * 10);
  EXPECT_EQ(CountColour(110, 401, 530, 410, 0), 421 * 10);
  EXPECT_EQ(CountColour(110, 80, 119, 400, 0), 10 * 321);
  EXPECT_EQ(CountColour(521, 80, 530, 400, 0), 10 * 321);
  // Around the bezel the panel is cyan.
  EXPECT_EQ(CountColour(109, 69, 531, 69, 3), 423);
  EXPECT_EQ(CountColour(109, 411, 531, 411, 3), 423);
  EXPECT_EQ(CountColour(109, 70, 109, 410, 3), 341);
  EXPECT_EQ(CountColour(531, 70, 531, 410, 3), 341);
  // Inside, only the small title's cells (row 20, columns 20 to 44) are not cyan.
  const int title_cells = 25 * 8 * 16;
  EXPECT_EQ(CountColour(120, 80, 520, 400, 3), 401 * 321 - title_cells);
  EXPECT_EQ(CountColour(152, 304, 351, 319, 3), 0);
}

TEST_F(FrontPanelTest, LeavesTheFullScreenViewportAndTextColour7) {
  const display::Services& s = display::services();
  EXPECT_EQ(s.graphics.origin_x, 0);
  EXPECT_EQ(s.graphics.origin_y, 0);
  EXPECT_EQ(s.graphics.clip_xmax, 639);
  EXPECT_EQ(s.graphics.clip_ymax, 479);
  EXPECT_FALSE(s.graphics.window_active);
  EXPECT_EQ(s.text.colour, 7);
}

TEST_F(FrontPanelTest, DrawingItAgainOverAnotherPictureGivesTheSamePanel) {
  const display::Surface first = Pixels();
  // What stands on the screen before the panel after the help program: a trace in the screen
  // area, a viewport and window, then text mode.
  app::SetInitialState();
  app::SetScreenArea();
  display::FillBox(-1, -2, 9, 2, 5);
  display::SetTextMode();
  app::DrawFrontPanel();
  EXPECT_TRUE(testing_support::SameScreen(first));
}

TEST(PutLabel, IgnoresItsBackground) {
  display::SetGraphicsMode();
  app::PutLabel(3, 5, "Vpp", 2, 0);
  const display::Surface with_0 = Pixels();
  display::SetGraphicsMode();
  app::PutLabel(3, 5, "Vpp", 2, 6);
  EXPECT_TRUE(testing_support::SameScreen(with_0));
  EXPECT_EQ(display::services().text.column, 6);
}

// On the first screen the viewport's blue border covers the bezel's innermost ring: nine black
// pixels remain on each side.
TEST(FirstScreen, BezelIsNineBlackPixelsOutsideTheBlueBorder) {
  RunSession();
  struct Case {
    int x1, y1, x2, y2;  // a line across the bezel, from the panel to the screen area
  } cases[] = {
      {109, 240, 120, 240}, {531, 240, 520, 240}, {200, 69, 200, 80}, {200, 411, 200, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1);
    const int dx = (c.x2 > c.x1) - (c.x2 < c.x1), dy = (c.y2 > c.y1) - (c.y2 < c.y1);
    std::string line;
    for (int i = 0; i <= 10; ++i) {
      line += testing_support::ColourLetter(Pixels().at(c.x1 + i * dx, c.y1 + i * dy));
    }
    EXPECT_EQ(line, ".#########b");
  }
  EXPECT_EQ(CountColour(110, 70, 530, 78, 0), 421 * 9);
  EXPECT_EQ(CountColour(110, 402, 530, 410, 0), 421 * 9);
  EXPECT_EQ(CountColour(110, 79, 118, 401, 0), 9 * 323);
  EXPECT_EQ(CountColour(522, 79, 530, 401, 0), 9 * 323);
  EXPECT_EQ(CountColour(119, 79, 521, 79, 1), 403);
  EXPECT_EQ(CountColour(119, 401, 521, 401, 1), 403);
}

}  // namespace
