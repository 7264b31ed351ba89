// The screen in words on a terminal that shows the picture too small to read: the settings and
// the entry as plain text below the picture, and the line of a terminal too small for anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/screen.h"
#include "display/text/utf8.h"
#include "frontends/terminal/cells.h"
#include "frontends/terminal/words.h"

namespace {

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) display::AppendUtf8(out, c);
  return out;
}

std::u32string Utf32(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const display::Utf8Character c = display::DecodeUtf8(text, at);
    out += c.code_point;
    at += c.length;
  }
  return out;
}

// A grid's rows as text, trailing blanks dropped.
std::vector<std::string> Rows(const frontends::CellGrid& grid) {
  std::vector<std::string> rows;
  for (int r = 0; r < grid.rows; ++r) {
    std::u32string row;
    for (int c = 0; c < grid.columns; ++c) {
      row += grid.cells[static_cast<std::size_t>(r) * grid.columns + c].character;
    }
    rows.push_back(Utf8(row.substr(0, row.find_last_not_of(U' ') + 1)));
  }
  return rows;
}

TEST(WrapWords, LinesBrokenAtBlanksWithinTheWidth) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"   ", 10, {}},
      {"  uno  ", 10, {"uno"}},
      {"Sensibilidad 200 mV por divisi\u00f3n", 20, {"Sensibilidad 200 mV", "por divisi\u00f3n"}},
      {"ab cd", 5, {"ab cd"}},                    // exactly the width
      {"ab cd", 2, {"ab", "cd"}},                 // a blank just at the width
      {"ab    cd", 4, {"ab", "cd"}},              // a run of blanks between lines goes
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // a word longer than a line
      {"a bcdefghij", 4, {"a", "bcde", "fghi", "j"}},
      {"tensi\u00f3n 1 Vpp", 11, {"tensi\u00f3n", "1 Vpp"}},  // a number keeps its unit
      {"1 Vpp", 3, {"1", "Vpp"}},                             // unless nothing else breaks the line
      // After a "; " between two settings where one is within the width, else at a blank.
      {"ab; cd ef", 7, {"ab;", "cd ef"}},
      {"ab cd; ef gh; ij", 13, {"ab cd; ef gh;", "ij"}},
      {"ab; cd", 3, {"ab;", "cd"}},  // the ';' just at the width
      {"abc def ghi; jk", 8, {"abc def", "ghi; jk"}},
      {"Sensibilidad 200 mV por divisi\u00f3n; base de tiempos 100 \u00b5s por divisi\u00f3n; "
       "frecuencia 1.0 KHz; tensi\u00f3n 1 Vpp",
       100,
       {"Sensibilidad 200 mV por divisi\u00f3n; base de tiempos 100 \u00b5s por divisi\u00f3n; "
        "frecuencia 1.0 KHz;",
        "tensi\u00f3n 1 Vpp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    std::vector<std::string> lines;
    for (const std::u32string& line : frontends::WrapWords(Utf32(c.text), c.width)) {
      lines.push_back(Utf8(line));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// The settings as the instrument describes them at start.
display::ScreenWords Settings() {
  display::ScreenWords words;
  words.description =
      "Sensibilidad 200 mV por divisi\xA2n; base de tiempos 100 \xE6s por divisi\xA2n; "
      "frecuencia 1.0 KHz; tensi\xA2n 1 Vpp";
  return words;
}

TEST(SettingsRows, AsManyAsTheWordsTakeAndNeverFewerThanUsual) {
  display::ScreenWords few;
  few.description = "Sensibilidad 1 V";
  display::ScreenWords many;
  many.description = std::string(150, 'x');
  struct Case {
    const display::ScreenWords& words;
    int columns, rows;
  } cases[] = {
      {Settings(), 80, 2}, {Settings(), 200, 1}, {Settings(), 40, 3},
      {few, 80, 2},  // the usual settings' rows however short the words
      {few, 200, 1},       {many, 80, 2},        {many, 40, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.description.substr(0, 20) + " in " + std::to_string(c.columns));
    EXPECT_EQ(frontends::SettingsRows(c.words, c.columns), c.rows);
  }
}

TEST(PutWords, TheSettingsThenTheEntryOnTheLastRowInGreyOnBlack) {
  display::ScreenWords words = Settings();
  // 36 columns: the second line fills its row exactly.
  frontends::CellGrid grid = frontends::BlankGrid(36, 6);
  grid.at(3, 1) = {U'\u2580', 1, 3};  // what was there is overwritten
  frontends::PutWords(words, 1, 4, grid);
  EXPECT_EQ(Rows(grid), (std::vector<std::string>{
                            "",
                            "Sensibilidad 200 mV por divisi\u00f3n;",
                            "base de tiempos 100 \u00b5s por divisi\u00f3n;",
                            "frecuencia 1.0 KHz; tensi\u00f3n 1 Vpp",
                            "",
                            "",
                        }));
  for (int r = 1; r <= 4; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      EXPECT_EQ(grid.at(c, r).foreground, 7) << c << ", " << r;
      EXPECT_EQ(grid.at(c, r).background, 0) << c << ", " << r;
    }
  }

  // During an entry, its prompt and what has been typed, trailing blanks dropped, on the last
  // row; an entry longer than the row shows its end.
  words.entering = true;
  words.prompt = "Frecuencia: ";
  words.line = "25";
  frontends::PutWords(words, 1, 4, grid);
  EXPECT_EQ(Rows(grid)[4], "Frecuencia: 25");
  words.line = "";
  frontends::PutWords(words, 1, 4, grid);
  EXPECT_EQ(Rows(grid)[4], "Frecuencia:");
  words.line = std::string(60, '9');
  frontends::PutWords(words, 1, 4, grid);
  EXPECT_EQ(Rows(grid)[4], std::string(36, '9'));
}

TEST(PutTooSmall, OneLineBrokenIntoTheRowsThereAre) {
  frontends::CellGrid grid = frontends::BlankGrid(30, 8);
  frontends::PutTooSmall(grid);
  std::string text;
  for (const std::string& row : Rows(grid)) {
    if (!row.empty()) text += (text.empty() ? "" : " ") + row;
  }
  EXPECT_EQ(text, "El terminal es demasiado peque\u00f1o: hacen falta 40 x 12 caracteres.");
  EXPECT_TRUE(Rows(grid)[0].starts_with("El terminal es demasiado")) << Rows(grid)[0];
}

}  // namespace
