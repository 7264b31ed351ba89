/*
 * Checks printing through the state it leaves behind: cells, cursor, pending wrap, pixels and
 * attributes. The TextOutput tests run once per mode on a headless front-end and place themselves
 * relative to bottom(), so one body covers both grid heights. The plain tests after them cover
 * what differs: painted glyph cells and masked colours in graphics, blink attributes and the
 * rendered screenshot in text. They select their mode first, because the checks rely on the
 * cursor, colour and blank screen it leaves.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "display/graphics/font.h"
#include "display/image/picture.h"
#include "display/services.h"
#include "frontends/headless/headless.h"
#include "tests/support/testing.h"
#include "tests/support/text_cells.h"

namespace display {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Mode;
// failure messages then name the mode.
void PrintTo(Mode mode, std::ostream* out) {
  *out << (mode == Mode::kGraphics ? "graphics" : "text");
}
}  // namespace display

namespace {

using display::Mode;
using testing_support::CellShows;
using testing_support::CellText;
using testing_support::Cursor;
using testing_support::ExpectIllegalCall;

// The wrapping and fitting rules hold alike on both displays; only the bottom row differs.
class TextOutput : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    display::UseFrontend(&frontend_);
    if (GetParam() == Mode::kGraphics) {
      display::SetGraphicsMode();
    } else {
      display::SetTextMode();
    }
  }
  // With character cells 16 pixels high, 480 pixel rows make 30 text rows and 400 make 25.
  static int bottom() { return GetParam() == Mode::kGraphics ? 30 : 25; }
  static bool pending_wrap() { return display::services().text.pending_wrap; }

  frontends::HeadlessFrontend frontend_;
};

// The lambda supplies the suffix of each test's name, so a failure shows the display it happened
// on.
INSTANTIATE_TEST_SUITE_P(BothDisplays, TextOutput, ::testing::Values(Mode::kGraphics, Mode::kText),
                         [](const auto& info) {
                           return info.param == Mode::kGraphics ? "Graphics" : "Text";
                         });

// At column 80 one cell is left for two characters, so the whole string moves to row 13 and column
// 80 stays blank. At column 79 it fits exactly; above the bottom row the cursor then goes straight
// to the next row, with no pending wrap.
TEST_P(TextOutput, AStringThatFitsOnARowIsNeverSplit) {
  display::SetCursor(12, 80);
  display::PrintText("Hz");
  EXPECT_EQ(CellText(12, 80, 1), " ");
  EXPECT_EQ(CellText(13, 1, 3), "Hz ");
  EXPECT_EQ(Cursor(), std::make_pair(13, 3));

  display::SetCursor(12, 79);
  display::PrintText("Hz");
  EXPECT_EQ(CellText(12, 78, 3), " Hz");
  EXPECT_EQ(Cursor(), std::make_pair(13, 1));
  EXPECT_FALSE(pending_wrap());
}

// 85 characters fit on no row, so moving the string down would not help: 10 fill columns 71 to 80
// and the other 75 leave the cursor at column 76.
TEST_P(TextOutput, AStringLongerThanARowWrapsWhereItStands) {
  const std::string text = std::string(70, 'a') + std::string(15, 'b');
  display::SetCursor(3, 71);
  display::PrintText(text);
  EXPECT_EQ(CellText(3, 71, 10), std::string(10, 'a'));
  EXPECT_EQ(CellText(4, 1, 76), std::string(60, 'a') + std::string(15, 'b') + " ");
  EXPECT_EQ(Cursor(), std::make_pair(4, 76));
}

TEST_P(TextOutput, AFullBottomRowWaitsForTheNextOutputToScroll) {
  display::SetCursor(bottom() - 1, 1);
  display::PrintText("above");
  display::SetCursor(bottom(), 1);
  display::PrintText(std::string(80, 'x'));
  EXPECT_TRUE(pending_wrap());
  EXPECT_EQ(CellText(bottom() - 1, 1, 6), "above ");
  EXPECT_EQ(CellText(bottom(), 1, 80), std::string(80, 'x'));

  // The pending wrap scrolls once, the line end once more.
  display::NewLine();
  EXPECT_FALSE(pending_wrap());
  EXPECT_EQ(Cursor(), std::make_pair(bottom(), 1));
  // Two scrolls carry "above" from bottom() - 1 to bottom() - 3 and the row of x from bottom() to
  // bottom() - 2.
  EXPECT_EQ(CellText(bottom() - 3, 1, 6), "above ");
  EXPECT_EQ(CellText(bottom() - 2, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(CellText(bottom() - 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(CellText(bottom(), 1, 80), std::string(80, ' '));
}

TEST_P(TextOutput, OutputAfterThePendingWrapStartsAFreshBottomRow) {
  display::SetCursor(bottom(), 79);
  display::PrintText("ab");
  EXPECT_TRUE(pending_wrap());
  // The fitting rule does not apply while the wrap is pending.
  display::PrintText("cd");
  EXPECT_EQ(CellText(bottom() - 1, 79, 2), "ab");
  EXPECT_EQ(CellText(bottom(), 1, 3), "cd ");
  EXPECT_EQ(Cursor(), std::make_pair(bottom(), 3));

  // Moving the cursor drops a pending wrap without scrolling.
  display::SetCursor(bottom(), 79);
  display::PrintText("ef");
  display::SetCursor(bottom(), 1);
  display::PrintText("g");
  // The "g" replaces the "c" of "cd" printed earlier. Had the dropped wrap still scrolled, the "d"
  // would now be one row higher.
  EXPECT_EQ(CellText(bottom(), 1, 2), "gd");
  EXPECT_EQ(CellText(bottom(), 79, 2), "ef");
}

// The scroll happens in the middle of the string: its first 10 characters move up a row and the
// remaining 75 go on the fresh bottom row. That row is not filled, so no wrap is left pending.
TEST_P(TextOutput, AStringRunningPastTheBottomRowScrollsAsItGoes) {
  display::SetCursor(bottom(), 71);
  display::PrintText(std::string(10, 'a') + std::string(75, 'b'));
  EXPECT_FALSE(pending_wrap());
  EXPECT_EQ(CellText(bottom() - 1, 71, 10), std::string(10, 'a'));
  EXPECT_EQ(CellText(bottom(), 1, 76), std::string(75, 'b') + " ");
  EXPECT_EQ(Cursor(), std::make_pair(bottom(), 76));
}

TEST_P(TextOutput, NewLineOnTheBottomRowScrollsOnce) {
  display::SetCursor(bottom(), 5);
  display::PrintText("end");
  display::NewLine();
  EXPECT_EQ(CellText(bottom() - 1, 5, 3), "end");
  EXPECT_EQ(CellText(bottom(), 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cursor(), std::make_pair(bottom(), 1));

  // Away from the bottom row, a line end just moves the cursor.
  display::SetCursor(7, 40);
  display::NewLine();
  EXPECT_EQ(Cursor(), std::make_pair(8, 1));
}

TEST_P(TextOutput, CursorLimitsAreThoseOfTheGrid) {
  // A plain pair, not a structured binding: clang 14, which clang-tidy builds with, cannot capture
  // a binding in a lambda.
  for (const std::pair<int, int>& cell :
       {std::pair{0, 1}, {bottom() + 1, 1}, {1, 0}, {1, 81}, {-1, -1}}) {
    SCOPED_TRACE(testing::Message() << cell.first << ", " << cell.second);
    ExpectIllegalCall([&] { display::SetCursor(cell.first, cell.second); });
  }
  // The far corner is still legal, and the position also shows in the screen state.
  display::SetCursor(bottom(), 80);
  EXPECT_EQ(Cursor(), std::make_pair(bottom(), 80));
  EXPECT_EQ(display::services().screen.cursor_row, bottom());
  EXPECT_EQ(display::services().screen.cursor_column, 80);
}

// The string is longer than a row, so it wraps where it stands, 80 codes to a row from (1, 1):
// code 255 lands at row 4, column 16. Codes below 32 must print as glyphs too, or the later cells
// would shift.
TEST(GraphicsText, EveryCodePrintsItsGlyph) {
  display::SetGraphicsMode();
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  display::SetTextColour(10);
  display::PrintText(all);
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(CellShows(1 + code / 80, 1 + code % 80, static_cast<std::uint8_t>(code), 10));
  }
}

TEST(GraphicsText, TheCellIsPaintedWholeOverADrawing) {
  display::SetGraphicsMode();
  display::FillBox(0, 0, 639, 479, 4);
  display::SetTextColour(14);
  display::SetCursor(2, 3);
  display::PrintText("A");
  // The glyph in colour 14, the rest of its cell 0, and nothing outside the cell touched.
  EXPECT_TRUE(CellShows(2, 3, 'A', 14));
  // The cell at row 2, column 3 covers x 16..23 and y 16..31. The picture starts one pixel further
  // out on every side, so its rim must still be colour 4 and its inside must hold none of it.
  EXPECT_EQ(
      testing_support::Picture(15, 15, 10, 18, 4),
      (std::vector<std::string>{
          "##########", "#........#", "#........#", "#........#", "#........#", "#........#",
          "#........#", "#........#", "#........#", "#........#", "#........#", "#........#",
          "#........#", "#........#", "#........#", "#........#", "#........#", "##########"}));
}

// One text row is 16 pixels, so the fill keeps its top 464 pixel rows and the last 16 turn to
// colour 0.
TEST(GraphicsText, ScrollingMovesPixelsUpAndBlanksTheBottomRow) {
  display::SetGraphicsMode();
  display::FillBox(0, 0, 639, 479, 2);
  display::SetCursor(30, 1);
  display::NewLine();
  EXPECT_EQ(testing_support::CountColour(0, 0, 639, 463, 2), 640 * 464);
  EXPECT_EQ(testing_support::CountColour(0, 464, 639, 479, 0), 640 * 16);
}

TEST(TextColour, GraphicsTakesTheLowFourBits) {
  display::SetGraphicsMode();
  EXPECT_EQ(display::services().text.colour, 15);
  // 23 is 16 + 7 and keeps 7; -1 has all bits set and gives 15; nothing is rejected here, unlike
  // on the text screen.
  for (auto [colour, text_colour] : {std::pair{7, 7}, {23, 7}, {-1, 15}, {256 + 4, 4}}) {
    display::SetTextColour(colour);
    EXPECT_EQ(display::services().text.colour, text_colour) << colour;
  }
}

TEST(TextColour, TextScreenSetsTheForegroundAndBlink) {
  display::SetTextMode();
  EXPECT_EQ(display::services().text.colour, 7);
  display::SetTextColour(20);
  // 20 is 16 + 4: the 16 asks for blink, which is bit 7 of the attribute, so the result is 0x80 +
  // 4. The accepted values are 0 to 31.
  EXPECT_EQ(display::services().text.colour, 0x84);
  display::PrintText("x");
  EXPECT_EQ(display::services().screen.text.at(1, 1), (display::TextCell{'x', 0x84}));
  display::SetTextColour(3);
  EXPECT_EQ(display::services().text.colour, 0x03);
  ExpectIllegalCall([] { display::SetTextColour(32); });
  ExpectIllegalCall([] { display::SetTextColour(-1); });

  // The blank row that scrolling brings in has the attribute in force.
  display::SetTextColour(28);
  display::SetCursor(25, 1);
  display::NewLine();
  EXPECT_EQ(display::services().screen.text.at(25, 40), (display::TextCell{' ', 0x8C}));
  // Row 24 is the former row 25, blank since the mode was set, so it keeps the initial attribute 7
  // while the new row takes 0x8C from colour 28.
  EXPECT_EQ(display::services().screen.text.at(24, 40), (display::TextCell{' ', 7}));
}

TEST(TextScreenshot, CellsRenderWithTheirGlyphsAndAttributeColours) {
  display::SetTextMode();
  display::TextScreen& cells = display::services().screen.text;
  cells.at(1, 1) = {'A', 0x1E};    // yellow on blue
  cells.at(25, 80) = {219, 0x8C};  // full block, light red, blinking: shown steady
  cells.at(13, 40) = {' ', 0x70};  // blank on light grey
  // Cells are 8 x 16 pixels, so 80 x 25 of them give 640 x 400. Row 13, column 40 starts at x = 39
  // * 8 = 312 and y = 12 * 16 = 192.
  const display::IndexedImage image = display::RenderScreen(display::services().screen);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      // In attribute 0x1E the low digit is the foreground, 14, and the high digit the background,
      // 1.
      EXPECT_EQ(image.at(x, y), display::GlyphPixel('A', x, y) ? 14 : 1);
      EXPECT_EQ(image.at(632 + x, 384 + y), 12);
      EXPECT_EQ(image.at(312 + x, 192 + y), 7);
      EXPECT_EQ(image.at(8 + x, y), 0);  // the untouched blank next to 'A', light grey on black
    }
  }
}

}  // namespace
