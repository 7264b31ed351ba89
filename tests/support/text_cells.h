#pragma once

// Reading text back from either display, for the tests of the text services: a graphics cell is
// read by matching its pixels against the font, so a test can say which character a cell shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/services.h"

namespace testing_support {

// True when the graphics cell shows the character exactly: glyph pixels in `ink`, all others 0.
inline bool CellShows(int row, int column, std::uint8_t character, int ink) {
  const display::Surface& pixels = display::services().screen.pixels;
  for (int y = 0; y < display::kGlyphHeight; ++y) {
    for (int x = 0; x < display::kGlyphWidth; ++x) {
      const int expected = display::GlyphPixel(character, x, y) ? ink : 0;
      if (pixels.at((column - 1) * display::kGlyphWidth + x,
                    (row - 1) * display::kGlyphHeight + y) != expected) {
        return false;
      }
    }
  }
  return true;
}

// The characters of `count` cells from (row, column) on, in the current mode. A graphics cell
// that shows a character in any colour over colour 0 reads as that character (blank glyphs as a
// blank), anything else as '?'.
inline std::string CellText(int row, int column, int count) {
  const display::Screen& screen = display::services().screen;
  std::string text;
  for (int c = column; c < column + count; ++c) {
    if (screen.mode == display::Mode::kText) {
      // The text screen has fewer rows than the graphics grid.
      text += row <= display::TextScreen::kRows
                  ? static_cast<char>(screen.text.at(row, c).character)
                  : '?';
      continue;
    }
    int ink = 0;
    for (int y = 0; y < display::kGlyphHeight && ink == 0; ++y) {
      for (int x = 0; x < display::kGlyphWidth && ink == 0; ++x) {
        ink = screen.pixels.at((c - 1) * display::kGlyphWidth + x,
                               (row - 1) * display::kGlyphHeight + y);
      }
    }
    char shown = '?';
    if (CellShows(row, c, ' ', ink)) {
      shown = ' ';
    } else {
      for (int code = 255; code >= 0; --code) {
        if (CellShows(row, c, static_cast<std::uint8_t>(code), ink))
          shown = static_cast<char>(code);
      }
    }
    text += shown;
  }
  return text;
}

// Whether the graphics cells from (row, column) on show `text` exactly in `ink`, and if not, what
// they show instead.
inline ::testing::AssertionResult CellsShow(int row, int column, std::string_view text,
                                            int ink = 7) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!CellShows(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), ink)) {
      return ::testing::AssertionFailure() << "row " << row << ", column " << column << " shows \""
                                           << CellText(row, column, static_cast<int>(text.size()))
                                           << "\" instead of \"" << text << "\" in colour " << ink;
    }
  }
  return ::testing::AssertionSuccess();
}

// The text cursor as (row, column).
inline std::pair<int, int> Cursor() {
  return {display::services().text.row, display::services().text.column};
}

// Expects the call to stop the program with an illegal function call.
inline void ExpectIllegalCall(const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no fatal error";
  } catch (const display::FatalError& e) {
    EXPECT_EQ(e.code, display::kIllegalFunctionCall);
  }
}

}  // namespace testing_support
