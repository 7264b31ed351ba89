#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/errors.h"
#include "display/services.h"
#include "display/text/number_reader.h"
#include "tests/support/scripted_headless.h"
#include "tests/support/testing.h"
#include "tests/support/text_cells.h"

namespace {

using testing_support::CellShows;
using testing_support::CellText;
using testing_support::Cursor;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(ReadNumber, TheLongestNumericPrefix) {
  const std::pair<std::string, float> cases[] = {
      {"1,5", 1},
      {"1.5", 1.5f},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"+.5", 0.5f},
      {"-.5", -0.5f},
      {"5.", 5},
      {".", 0},
      {"+", 0},
      {"-e5", 0},
      {"1.2.3", 1.2f},
      {"1e", 1},
      {"1e+", 1},
      {"1E 2", 1},
      {"1D2", 100},
      {"1e+2", 100},
      {"2d-1", 0.2f},
      {"25E-1x", 2.5f},
      {"-3", -3},
      {"--3", 0},
      {"- 3", 0},
      {"\t42", 42},
      {" \n\t 7", 7},
      {"\r7", 0},
      {"0.1", 0.1f},
      {"1000.4", 1000.4f},
      {"16777217", 16777216},  // the tie goes to the even float
      {"16777219", 16777220},
      {"1.00000005960464477539062501", 1.00000012f},  // just past half a step above 1
      {"1" + std::string(400, '0') + "e-400", 1},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"1" + std::string(60, '0') + "e-100", 1e-40f},
  };
  for (const auto& [line, value] : cases) {
    SCOPED_TRACE('"' + line + '"');
    EXPECT_EQ(display::ReadNumber(line), value);
  }
}

// Beyond the float range the value is an infinity, which every range check of the instrument
// rejects; below half the smallest subnormal it is the nearest float, a zero.
TEST(ReadNumber, OutOfTheFloatRange) {
  const std::pair<std::string, float> cases[] = {
      {"1e39", kInfinity},
      {"-1e39", -kInfinity},
      {"3.40282357e38", kInfinity},
      {"1D99999999999999999999999", kInfinity},
      {"0." + std::string(60, '0') + "1e100", kInfinity},
      {std::string(255, '9'), kInfinity},
      {"1e-50", 0},
      {"7e-46", 0},
      {"1e-99999999999999999999999", 0},
      {"1" + std::string(60, '0') + "e-120", 0},
  };
  for (const auto& [line, value] : cases) {
    SCOPED_TRACE('"' + line + '"');
    const float read = display::ReadNumber(line);
    EXPECT_EQ(read, value);
    EXPECT_EQ(std::signbit(read), line[0] == '-');
  }
  EXPECT_TRUE(std::signbit(display::ReadNumber("-1e-50")));
}

// Number entry on the graphics surface, driven by scripted keys.
class NumberEntry : public ::testing::Test {
 protected:
  float Enter(std::deque<std::string> keys, std::string_view prompt = "N:") {
    display::UseFrontend(&frontend_.emplace(std::move(keys)));
    return display::InputNumber(prompt);
  }
  void SetUp() override { display::SetGraphicsMode(); }

  std::optional<testing_support::ScriptedHeadless> frontend_;
};

std::deque<std::string> Typed(const std::string& text) {
  std::deque<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  keys.emplace_back("\r");
  return keys;
}

const std::string kBackspace = "\b";
const std::string kLeft = std::string("\0K", 2);
const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

TEST_F(NumberEntry, EnterAloneGivesZeroAndEndsTheLine) {
  display::SetCursor(4, 10);
  EXPECT_EQ(Enter({kEnter}, "Frecuencia: "), 0);
  EXPECT_EQ(CellText(4, 10, 13), "Frecuencia:  ");
  EXPECT_EQ(Cursor(), std::make_pair(5, 1));
}

TEST_F(NumberEntry, TheEchoStaysAfterThePrompt) {
  display::SetCursor(4, 10);
  EXPECT_EQ(Enter(Typed("1,5"), "Tensi\xa2n: "), 1);
  EXPECT_EQ(CellText(4, 10, 13), "Tensi\xa2n: 1,5 ");
  EXPECT_EQ(Enter(Typed("1.5")), 1.5f);
}

TEST_F(NumberEntry, ThePromptIsNotFittedToTheRow) {
  display::SetCursor(5, 75);
  Enter({kEnter}, "Frecuencia: ");
  EXPECT_EQ(CellText(5, 75, 6), "Frecue");
  EXPECT_EQ(CellText(6, 1, 6), "ncia: ");
}

TEST_F(NumberEntry, BackspaceAndLeftDropTheLastByte) {
  display::SetCursor(3, 1);
  EXPECT_EQ(Enter({kBackspace, "1", "2", kBackspace, "3", "4", kLeft, kEnter}), 13);
  EXPECT_EQ(CellText(3, 1, 6), "N:13  ");
}

TEST_F(NumberEntry, BackspaceOnAnEmptyLineLeavesThePrompt) {
  display::SetCursor(3, 1);
  EXPECT_EQ(Enter({kBackspace, kLeft, kBackspace, "7", kEnter}), 7);
  EXPECT_EQ(CellText(3, 1, 4), "N:7 ");
}

TEST_F(NumberEntry, EscErasesTheWholeEntry) {
  display::SetCursor(3, 1);
  EXPECT_EQ(Enter({"1", "2", "3", kEsc, "4", kEnter}), 4);
  EXPECT_EQ(CellText(3, 1, 6), "N:4   ");
}

TEST_F(NumberEntry, TheLineHoldsAt255Bytes) {
  display::SetCursor(1, 1);
  // 254 zeros and a 7 fill the line; the 8 after them is not taken.
  EXPECT_EQ(Enter(Typed(std::string(254, '0') + "78")), 7);
  // Prompt and line take cells 1 to 257: up to row 4, column 17.
  EXPECT_EQ(CellText(4, 15, 4), "007 ");
}

TEST_F(NumberEntry, ExtendedKeysEnterByteZero) {
  display::SetCursor(3, 1);
  // Right arrow: byte 0, printed as its blank glyph; the number ends there.
  EXPECT_EQ(Enter({"1", std::string("\0M", 2), "2", kEnter}), 1);
  EXPECT_EQ(CellText(3, 1, 5), "N:1 2");
}

TEST_F(NumberEntry, TheEchoCrossesColumn80AndBackspaceFollowsIt) {
  display::SetCursor(10, 75);
  EXPECT_EQ(Enter({"1", "2", "3", "4", "5", kBackspace, kBackspace, "9", kEnter}), 1239);
  EXPECT_EQ(CellText(10, 75, 6), "N:1239");
  EXPECT_EQ(CellText(11, 1, 1), " ");
  EXPECT_EQ(Cursor(), std::make_pair(12, 1));
}

TEST_F(NumberEntry, BackspaceAcrossAScrolledBottomRow) {
  display::SetCursor(30, 78);
  // "1" parks the cursor after column 80, "2" scrolls, two Backspaces go back over both.
  EXPECT_EQ(Enter({"1", "2", kBackspace, kBackspace, "3", kEnter}), 3);
  // Enter's line end scrolled once more.
  EXPECT_EQ(CellText(28, 78, 3), "N:3");
  EXPECT_EQ(CellText(29, 1, 2), "  ");
  EXPECT_EQ(Cursor(), std::make_pair(30, 1));
}

TEST_F(NumberEntry, TheCursorCellShowsInvertedWhileAKeyIsAwaited) {
  display::FillBox(0, 0, 639, 479, 4);
  display::SetCursor(2, 1);
  // The script runs out while the third cell waits for a key: it shows inverted.
  EXPECT_THROW(Enter({"5"}), display::SessionEnded);
  EXPECT_TRUE(CellShows(2, 1, 'N', 15));
  EXPECT_TRUE(CellShows(2, 3, '5', 15));
  EXPECT_EQ(testing_support::CountColour(24, 16, 31, 31, 4 ^ 15), 8 * 16);

  // Each inverted cell is given back before the key is handled.
  display::FillBox(0, 0, 639, 479, 4);
  display::SetCursor(2, 1);
  EXPECT_EQ(Enter({"5", kBackspace, "6", kEnter}), 6);
  EXPECT_TRUE(CellShows(2, 3, '6', 15));
  EXPECT_EQ(testing_support::CountColour(24, 16, 639, 31, 4), (640 - 24) * 16);
}

// A front-end that notes the screen's words each time a key is read.
class WordsSeen : public testing_support::ScriptedHeadless {
 public:
  using ScriptedHeadless::ScriptedHeadless;
  std::string ReadKey(const display::Screen& screen) override {
    seen.push_back(screen.words);
    return ScriptedHeadless::ReadKey(screen);
  }
  std::vector<display::ScreenWords> seen;
};

// While the number is typed the words hold the prompt and the line as it stands, and the program's
// own description stays; once the entry is over, or its session has ended, they no longer say it.
TEST_F(NumberEntry, TheWordsFollowTheLineUntilTheEntryEnds) {
  display::DescribeScreen("los ajustes");
  WordsSeen frontend({"2", "5", kBackspace, "0", kEsc, "7", kEnter});
  display::UseFrontend(&frontend);
  EXPECT_EQ(display::InputNumber("Frecuencia: "), 7);
  std::vector<std::string> lines;
  for (const display::ScreenWords& words : frontend.seen) {
    EXPECT_TRUE(words.entering);
    EXPECT_EQ(words.prompt, "Frecuencia: ");
    EXPECT_EQ(words.description, "los ajustes");
    lines.push_back(words.line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"", "2", "25", "2", "20", "", "7"}));
  display::ScreenWords described;
  described.description = "los ajustes";
  EXPECT_EQ(display::services().screen.words, described);

  EXPECT_THROW(Enter({"4"}), display::SessionEnded);
  EXPECT_EQ(display::services().screen.words, described);
}

TEST(TextScreenEntry, EchoesIntoCellsWithTheAttribute) {
  testing_support::ScriptedHeadless frontend(Typed("-2.5e1"));
  display::UseFrontend(&frontend);
  display::SetTextMode();
  display::SetTextColour(14);
  display::SetCursor(25, 1);
  EXPECT_EQ(display::InputNumber("N:"), -25);
  const display::TextScreen& cells = display::services().screen.text;
  EXPECT_EQ(cells.at(24, 3), (display::TextCell{'-', 14}));
  EXPECT_EQ(cells.at(24, 8), (display::TextCell{'1', 14}));
  EXPECT_EQ(cells.at(24, 9), (display::TextCell{' ', 7}));
  EXPECT_EQ(display::services().screen.cursor_row, 25);
  EXPECT_EQ(display::services().screen.cursor_column, 1);
}

}  // namespace
