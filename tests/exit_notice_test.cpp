#include "app/exit_notice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/instrument.h"
#include "display/display.h"
#include "display/program.h"
#include "display/services.h"
#include "display/text/text_dump.h"
#include "tests/support/probe_frontend.h"
#include "tests/support/text_cells.h"

namespace {

using testing_support::ProbeFrontend;

constexpr std::uint8_t kBlock = 219;
const display::TextCell kBlank{' ', 7};

// Cells 1 to 80 of a row as characters.
std::string RowCharacters(const display::TextScreen& text, int row) {
  std::string s;
  for (int c = 1; c <= display::TextScreen::kColumns; ++c) {
    s += static_cast<char>(text.at(row, c).character);
  }
  return s;
}

struct NoticeRow {
  int row, length, colour;
};
constexpr NoticeRow kRows[] = {{1, 36, 2},  {3, 22, 2}, {4, 69, 2},  {5, 71, 2},  {6, 73, 2},
                               {7, 70, 2},  {8, 65, 2}, {10, 53, 2}, {12, 26, 7}, {13, 13, 2},
                               {14, 13, 2}, {15, 9, 2}, {16, 7, 2}};

// Esc on the first screen, once for all the tests of the notice.
class ClosingNotice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    frontend_ = std::make_unique<ProbeFrontend>(std::deque<std::string>{"\x1B"});
    outcome_ = display::RunProgram(*frontend_, app::RunInstrument);
    screen_ = std::make_unique<display::Screen>(display::services().screen);
    final_row_ = display::services().text.row;
    final_column_ = display::services().text.column;
  }
  static void TearDownTestSuite() {
    frontend_.reset();
    screen_.reset();
  }
  static const display::TextScreen& Text() { return screen_->text; }

  static inline std::unique_ptr<ProbeFrontend> frontend_;
  static inline display::Outcome outcome_;
  static inline std::unique_ptr<display::Screen> screen_;
  static inline int final_row_ = 0, final_column_ = 0;
};

TEST_F(ClosingNotice, EndsTheProgramOnTheTextScreen) {
  EXPECT_EQ(outcome_.ending, display::Ending::kEndProgram);
  EXPECT_EQ(screen_->mode, display::Mode::kText);
  EXPECT_EQ(final_row_, 17);
  EXPECT_EQ(final_column_, 1);
  // The cursor shows again where the text cursor stands.
  EXPECT_TRUE(screen_->cursor_visible);
  EXPECT_EQ(screen_->cursor_row, 17);
  EXPECT_EQ(screen_->cursor_column, 1);
}

TEST_F(ClosingNotice, FirstAndThirdRowsWordForWord) {
  EXPECT_EQ(RowCharacters(Text(), 1).substr(0, 38), " > Programa Simulador de Osciloscopio ");
  EXPECT_EQ(RowCharacters(Text(), 3).substr(0, 24), " > NOTA MUY IMPORTANTE: ");
}

TEST_F(ClosingNotice, EveryLineHasItsRowLengthAndColourAndNothingAfterIt) {
  for (const NoticeRow& r : kRows) {
    SCOPED_TRACE(r.row);
    const std::string row = RowCharacters(Text(), r.row);
    EXPECT_EQ(Text().at(r.row, 1), kBlank);
    EXPECT_EQ(row.substr(1, 2), "> ");
    EXPECT_EQ(static_cast<int>(row.find_last_not_of(' ')) + 1, r.length + 1);
    for (int c = 2; c <= r.length + 1; ++c) {
      EXPECT_EQ(Text().at(r.row, c).attribute, r.colour) << "column " << c;
      // Letters, digits, punctuation and the accented letters of code page 437: a line written
      // in another encoding shows here.
      const std::uint8_t ch = Text().at(r.row, c).character;
      EXPECT_TRUE((ch >= 32 && ch < 127) ||
                  std::string_view("\x81\x82\x90\xA0\xA1\xA2\xA3\xA4\xA5\xA8\xAD")
                          .find(static_cast<char>(ch)) != std::string_view::npos)
          << "column " << c << " holds " << int{ch};
    }
    // The block's last place was blanked in the line's colour; the rest is as text mode left it.
    EXPECT_EQ(Text().at(r.row, r.length + 2),
              (display::TextCell{' ', static_cast<std::uint8_t>(r.colour)}));
    for (int c = r.length + 3; c <= display::TextScreen::kColumns; ++c) {
      EXPECT_EQ(Text().at(r.row, c), kBlank) << "column " << c;
    }
  }
}

TEST_F(ClosingNotice, OtherRowsStayBlank) {
  for (int row : {2, 9, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
    SCOPED_TRACE(row);
    for (int c = 1; c <= display::TextScreen::kColumns; ++c) EXPECT_EQ(Text().at(row, c), kBlank);
  }
}

// After every step of every line the program waits one delay. At each wait the line being typed
// shows its first characters with the block right after them, or, after its last step, the
// finished line without the block; the rows still to come are blank.
TEST_F(ClosingNotice, IsTypedACharacterAtATimeBehindTheBlock) {
  ASSERT_EQ(frontend_->waits.size(), 540u);
  EXPECT_EQ(frontend_->Ticks(), 540u);
  std::size_t wait = 0;
  for (std::size_t line = 0; line < std::size(kRows); ++line) {
    const NoticeRow& r = kRows[line];
    const std::string final_row = RowCharacters(Text(), r.row);
    for (int i = 1; i <= r.length + 1; ++i, ++wait) {
      SCOPED_TRACE(testing::Message() << "row " << r.row << ", step " << i);
      const display::TextScreen& at = frontend_->waits[wait];
      const std::string row = RowCharacters(at, r.row);
      EXPECT_EQ(row.substr(0, i + 1), final_row.substr(0, i + 1));
      if (i <= r.length) {
        EXPECT_EQ(at.at(r.row, i + 2),
                  (display::TextCell{kBlock, static_cast<std::uint8_t>(r.colour)}));
        EXPECT_EQ(row.substr(i + 2), std::string(80 - (i + 2), ' '));
      } else {
        EXPECT_EQ(row, final_row);
      }
      if (line + 1 < std::size(kRows)) {
        EXPECT_EQ(RowCharacters(at, kRows[line + 1].row), std::string(80, ' '));
      }
    }
  }
}

TEST_F(ClosingNotice, StaysOnStandardOutput) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen(OSC_BINARY " --headless --keys '<Esc>' 2>&1", "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.append(buffer, n);
  EXPECT_EQ(out, display::TextScreenAsUtf8(Text(), false));
  EXPECT_EQ(out.substr(0, out.find('\n')), " > Programa Simulador de Osciloscopio");
}

// TypeLine on its own, on a fresh text screen.
struct LineCase {
  std::int16_t column;
  const char* text;
  std::int16_t colour;
  std::vector<std::string> waits;  // row 5 at each delay, cells 1 to 12; '#' is the block
};
const LineCase* current_line = nullptr;

void TypeCurrentLine() {
  display::SetTextMode();
  app::TypeLine(current_line->column, 5, current_line->text, current_line->colour);
}

TEST(TypeLine, PrintsEachCharacterAtColumnPlusIWithTheBlockAhead) {
  const LineCase cases[] = {
      {1, "", 2, {"            "}},
      {1, "x", 2, {" x#         ", " x          "}},
      {10, "ab", 7, {"          a#", "          ab", "          ab"}},
      {3,
       "> si",
       15,
       {"   >#       ", "   > #      ", "   > s#     ", "   > si#    ", "   > si     "}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    current_line = &c;
    ProbeFrontend frontend;
    EXPECT_EQ(display::RunProgram(frontend, TypeCurrentLine).ending, display::Ending::kEndProgram);
    std::vector<std::string> waits;
    for (const display::TextScreen& at : frontend.waits) {
      std::string row = RowCharacters(at, 5).substr(0, 12);
      for (char& ch : row) ch = static_cast<std::uint8_t>(ch) == kBlock ? '#' : ch;
      waits.push_back(row);
    }
    EXPECT_EQ(waits, c.waits);
    // Text and the blank that ends the line stand in the line's colour, nothing else changed.
    const int length = static_cast<int>(std::string_view(c.text).size());
    for (int col = 1; col <= display::TextScreen::kColumns; ++col) {
      const bool typed = col > c.column && col <= c.column + length + 1;
      EXPECT_EQ(display::services().screen.text.at(5, col).attribute, typed ? c.colour : 7) << col;
    }
    EXPECT_EQ(display::services().text.colour & 15, c.colour);
    EXPECT_EQ(testing_support::Cursor(), std::make_pair(6, 1));
  }
}

}  // namespace
