/*
 * Flattens a text screen, cell by cell with its cursor, into a plain struct and rebuilds it from
 * one. The two functions mirror each other, so a change to the cell order or a field in one must
 * be made in both.
 */
#pragma once

// The text screen as it crosses the window module's seam, the same on both of its sides.

#include "display/screen.h"
#include "frontends/window/module.h"

namespace frontends {

static_assert(OSC_WINDOW_COLUMNS == display::TextScreen::kColumns &&
              OSC_WINDOW_ROWS == display::TextScreen::kRows);

inline void ToFrameText(const display::Screen& screen, OscWindowText& text) {
  for (int row = 1; row <= display::TextScreen::kRows; ++row) {
    for (int column = 1; column <= display::TextScreen::kColumns; ++column) {
      const display::TextCell cell = screen.text.at(row, column);
      // Rows and columns count from 1 but the array from 0, row after row: row 2, column 1 lands
      // at index kColumns.
      auto& out = text.cells[(row - 1) * display::TextScreen::kColumns + (column - 1)];
      out[0] = cell.character;
      out[1] = cell.attribute;
    }
  }
  text.cursor_visible = screen.cursor_visible ? 1 : 0;
  text.cursor_row = screen.cursor_row;
  text.cursor_column = screen.cursor_column;
}

// Overwrites only the cells and the cursor; the screen's mode, pixels and key boxes stay as they
// were.
inline void FromFrameText(const OscWindowText& text, display::Screen& screen) {
  for (int row = 1; row <= display::TextScreen::kRows; ++row) {
    for (int column = 1; column <= display::TextScreen::kColumns; ++column) {
      const auto& cell = text.cells[(row - 1) * display::TextScreen::kColumns + (column - 1)];
      screen.text.at(row, column) = display::TextCell{cell[0], cell[1]};
    }
  }
  screen.cursor_visible = text.cursor_visible != 0;
  screen.cursor_row = text.cursor_row;
  screen.cursor_column = text.cursor_column;
}

}  // namespace frontends
