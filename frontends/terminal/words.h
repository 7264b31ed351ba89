#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/screen.h"
#include "frontends/terminal/cells.h"

namespace frontends {

// The screen in words, as a terminal that shows the picture too small to read the panel shows
// them below it: the settings as the readouts show them (what the program says its screen shows,
// DescribeScreen), and during an entry its prompt and what has been typed so far.

// The description, code page 437 through the font's table (code 0 as a blank).
std::u32string SettingsText(const display::ScreenWords& words);

// The prompt and the line typed so far, trailing blanks dropped; empty when no entry is made.
std::u32string EntryText(const display::ScreenWords& words);

// The text in lines of at most `width` characters, broken after the last "; " that fits (between
// two settings), else at blanks (a word longer than a line is broken where the line ends); no
// line begins or ends with a blank. None for a text of blanks.
std::vector<std::u32string> WrapWords(std::u32string_view text, int width);

// How many rows the settings take on a terminal of `columns`: as many as the words of `words`
// take, and never fewer than the four settings usually take, so that the picture above them
// keeps its size while the settings change.
int SettingsRows(const display::ScreenWords& words, int columns);

// Lines of plain text from the start of row `row` of the grid, light grey on black, each cut at
// the grid's width; the rest of the `rows` rows blank.
void PutLines(const std::vector<std::u32string>& lines, int row, int rows, CellGrid& grid);

// The settings and, on the row after them, the entry, in the `rows` rows from `row`.
void PutWords(const display::ScreenWords& words, int row, int rows, CellGrid& grid);

// The grid of a terminal too small to show the screen: one line that says so, broken into rows
// where the terminal is narrower than the line.
void PutTooSmall(CellGrid& grid);

}  // namespace frontends
