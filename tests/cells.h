#pragma once

// Reads text back from the graphics surface through the glyphs of the font.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "display/font.h"
#include "display/services.h"

namespace testing_support {

// Whether the graphics cell at row, column shows `character` in `colour` on black, pixel for pixel.
inline bool CellShows(int row, int column, std::uint8_t character, int colour) {
  const display::Surface& pixels = display::services().screen.pixels;
  const int x0 = display::kGlyphWidth * (column - 1), y0 = display::kGlyphHeight * (row - 1);
  for (int y = 0; y < display::kGlyphHeight; ++y) {
    for (int x = 0; x < display::kGlyphWidth; ++x) {
      const int want = display::GlyphPixel(character, x, y) ? colour : 0;
      if (pixels.at(x0 + x, y0 + y) != want) return false;
    }
  }
  return true;
}

// The character a graphics cell shows in `colour`: the first code whose glyph it is (blanks read
// as ' '), or '?' when the cell shows no glyph in that colour.
inline char ReadCell(int row, int column, int colour) {
  if (CellShows(row, column, ' ', colour)) return ' ';
  for (int code = 0; code < 256; ++code) {
    if (CellShows(row, column, static_cast<std::uint8_t>(code), colour)) {
      return static_cast<char>(code);
    }
  }
  return '?';
}

// Whether the cells from row, column on show `text` in `colour`, with what they show instead.
inline ::testing::AssertionResult CellsShow(int row, int column, std::string_view text,
                                            int colour = 7) {
  bool same = true;
  std::string read;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    same = same && CellShows(row, c, static_cast<std::uint8_t>(text[i]), colour);
    read += ReadCell(row, c, colour);
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << ", column " << column << " shows \""
                                       << read << "\" instead of \"" << text << "\"";
}

}  // namespace testing_support
