#include <gtest/gtest.h>

#include "display/display.h"
#include "display/program.h"
#include "display/services.h"
#include "display/text/text_dump.h"
#include "frontends/headless/headless.h"

namespace {

void Put(display::TextScreen& text, int row, int column, std::string_view characters,
         std::uint8_t attribute = 7) {
  for (const char c : characters)
    text.at(row, column++) = {static_cast<std::uint8_t>(c), attribute};
}

// Remembers what the front-end was shown when the program ended.
class EndWatcher : public frontends::HeadlessFrontend {
 public:
  void End(const display::Screen& screen) override { ended_with = screen; }
  std::optional<display::Screen> ended_with;
};

TEST(EndProgram, LeavesTheTextAndShowsTheCursor) {
  EndWatcher frontend;
  const display::Outcome outcome = display::RunProgram(frontend, [] {
    display::SetTextMode();
    Put(display::services().screen.text, 1, 2, "> Fin");
    display::services().text.row = 17;
    display::services().text.column = 1;
    display::EndProgram();
  });
  EXPECT_EQ(outcome.ending, display::Ending::kEndProgram);
  ASSERT_TRUE(frontend.ended_with.has_value());
  const display::Screen& screen = *frontend.ended_with;
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(screen.cursor_row, 17);
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.text.at(1, 4), (display::TextCell{'F', 7}));
  EXPECT_EQ(display::TextScreenAsUtf8(display::services().screen.text, false), " > Fin\n");
}

class TextDumpTest : public testing::Test {
 protected:
  void SetUp() override { text_.Fill({' ', 7}); }
  display::TextScreen text_;
};

TEST_F(TextDumpTest, CodePage437AsUtf8WithBlankRowsKeptBetweenLines) {
  Put(text_, 1, 2, "> Tensi\xA2n \xE6s \xDB");
  Put(text_, 3, 1, std::string("\x01\x0D\x18\x7F\0x", 6));
  // Code 0 is a blank like 32, and trailing blanks go.
  Put(text_, 4, 1, std::string("a\0 \0", 4));
  text_.at(4, 80) = {0, 7};
  // Rows 5 to 25 are blank and are dropped.
  EXPECT_EQ(display::TextScreenAsUtf8(text_, false),
            " > Tensi\u00f3n \u00b5s \u2588\n"
            "\n"
            "\u263a\u266a\u2191\u2302 x\n"
            "a\n");
}

TEST_F(TextDumpTest, AnEmptyScreenIsNothing) {
  EXPECT_EQ(display::TextScreenAsUtf8(text_, false), "");
  EXPECT_EQ(display::TextScreenAsUtf8(text_, true), "");
}

TEST_F(TextDumpTest, FullRowsAndTheBottomRow) {
  Put(text_, 25, 1, std::string(80, '-'));
  const std::string dump = display::TextScreenAsUtf8(text_, false);
  EXPECT_EQ(dump, std::string(24, '\n') + std::string(80, '-') + "\n");
}

TEST_F(TextDumpTest, ColoursOnlyWhenAsked) {
  Put(text_, 1, 1, "ab", 0x02);  // green
  Put(text_, 1, 3, "c", 0x82);   // green, blinking: shown steady, no new sequence
  Put(text_, 1, 4, "d", 0x0E);   // yellow, a bright colour
  Put(text_, 2, 1, "e", 0x17);   // grey on blue
  Put(text_, 2, 2, "  ", 0x10);  // blanks on blue show, on the blue already set
  Put(text_, 3, 1, "f", 0x41);   // blue on red
  Put(text_, 5, 1, "g", 0x07);   // after a blank row, which is written on black in colour
  // In colour every cell of a row is written with its background, black included, so that a
  // light terminal shows the screen's black; a blank needs no sequence on the background set.
  // A row: its cells, the blanks that fill it to 80 columns and the colours reset at its end.
  const auto row = [](const std::string& cells, int blanks) {
    return cells + std::string(static_cast<std::size_t>(blanks), ' ') + "\x1b[0m\n";
  };
  EXPECT_EQ(display::TextScreenAsUtf8(text_, true),
            row("\x1b[0;32;40mabc\x1b[0;93;40md", 76) +
                row("\x1b[0;37;44me  \x1b[0;37;40m", 77) +  // blanks on blue, then on black
                row("\x1b[0;34;41mf\x1b[0;37;40m", 79) +
                row("\x1b[0;37;40m", 80) +  // the blank row between
                row("\x1b[0;37;40mg", 79));
  EXPECT_EQ(display::TextScreenAsUtf8(text_, false), "abcd\ne\nf\n\ng\n");
  // On a terminal of 40 columns the blanks fill each row to 40, none wraps into a row of its own.
  EXPECT_EQ(display::TextScreenAsUtf8(text_, true, 40),
            row("\x1b[0;32;40mabc\x1b[0;93;40md", 36) + row("\x1b[0;37;44me  \x1b[0;37;40m", 37) +
                row("\x1b[0;34;41mf\x1b[0;37;40m", 39) + row("\x1b[0;37;40m", 40) +
                row("\x1b[0;37;40mg", 39));
}

}  // namespace
