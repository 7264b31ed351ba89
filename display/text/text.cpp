#include "display/text/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "display/errors.h"
#include "display/graphics/font.h"
#include "display/services.h"

namespace display {

namespace {

constexpr int kColumns = TextScreen::kColumns;

// For each row byte of a glyph, its eight pixels left to right: 0xFF where the bit is set (the
// most significant bit leftmost), 0 elsewhere.
constexpr auto kRowMasks = [] {
  std::array<std::array<std::uint8_t, kGlyphWidth>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      masks[bits][x] = ((bits >> (kGlyphWidth - 1 - x)) & 1) != 0 ? 0xFF : 0;
    }
  }
  return masks;
}();
static_assert(kGlyphWidth == sizeof(std::uint64_t), "a glyph row is one 64-bit word");

// Front-ends draw the text screen's cursor from the screen, so it follows every move.
void ShowCursorAt(const TextState& text) {
  Screen& screen = services().screen;
  screen.cursor_row = text.row;
  screen.cursor_column = text.column;
}

// Every text row moves up by one, the top row is lost and the bottom row becomes blank: colour 0
// on the graphics surface, blanks in the current attribute on the text screen.
void Scroll() {
  Services& s = services();
  if (s.screen.mode == Mode::kGraphics) {
    Surface& pixels = s.screen.pixels;
    const int kept = Surface::kHeight - kGlyphHeight;
    std::copy(pixels.row(kGlyphHeight), pixels.row(kGlyphHeight) + kept * Surface::kWidth,
              pixels.row(0));
    std::fill(pixels.row(kept), pixels.row(kept) + kGlyphHeight * Surface::kWidth, 0);
    return;
  }
  TextScreen& cells = s.screen.text;
  for (int row = 1; row < TextScreen::kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      cells.at(row, column) = cells.at(row + 1, column);
    }
  }
  const TextCell blank{' ', static_cast<std::uint8_t>(s.text.colour)};
  for (int column = 1; column <= kColumns; ++column) cells.at(TextScreen::kRows, column) = blank;
}

// The pending wrap is resolved by the next output: the screen scrolls and the cursor stands at
// column 1 of the fresh bottom row.
void ResolvePendingWrap(TextState& text) {
  if (!text.pending_wrap) return;
  Scroll();
  text.pending_wrap = false;
  text.column = 1;
}

}  // namespace

void PaintCharacterCell(std::uint8_t character) {
  Services& s = services();
  const TextState& text = s.text;
  if (s.screen.mode == Mode::kText) {
    s.screen.text.at(text.row, text.column) =
        TextCell{character, static_cast<std::uint8_t>(text.colour)};
    return;
  }
  // The whole cell is replaced: nothing drawn there before shows through the glyph's background.
  const int left = (text.column - 1) * kGlyphWidth;
  const int top = (text.row - 1) * kGlyphHeight;
  // A whole glyph row at a time: its eight pixels as one word, the ink where the glyph's bits
  // are set and 0 elsewhere. Loading the mask and storing the row as the same byte sequence keeps
  // the pixels in order whatever the machine's byte order.
  const std::uint64_t ink = 0x0101010101010101u * static_cast<std::uint8_t>(text.colour);
  const std::uint8_t* glyph = kFontGlyphs[character];
  for (int y = 0; y < kGlyphHeight; ++y) {
    std::uint64_t row = 0;
    std::memcpy(&row, kRowMasks[glyph[y]].data(), sizeof row);
    row &= ink;
    std::memcpy(s.screen.pixels.row(top + y) + left, &row, sizeof row);
  }
}

void PutCharacter(std::uint8_t character, bool more_follows) {
  TextState& text = services().text;
  ResolvePendingWrap(text);
  PaintCharacterCell(character);
  if (text.column < kColumns) {
    ++text.column;
  } else if (text.row < TextRows()) {
    ++text.row;
    text.column = 1;
  } else if (more_follows) {
    Scroll();
    text.column = 1;
  } else {
    text.pending_wrap = true;
  }
  ShowCursorAt(text);
}

void PutCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCharacter(static_cast<std::uint8_t>(text[i]), i + 1 < text.size());
  }
}

void StepBack() {
  TextState& text = services().text;
  if (text.pending_wrap) {
    text.pending_wrap = false;
  } else if (text.column > 1) {
    --text.column;
  } else if (text.row > 1) {
    --text.row;
    text.column = kColumns;
  }
  ShowCursorAt(text);
}

void SetCursor(int row, int column) {
  if (row < 1 || row > TextRows() || column < 1 || column > kColumns) Fail(kIllegalFunctionCall);
  TextState& text = services().text;
  text.row = row;
  text.column = column;
  text.pending_wrap = false;
  ShowCursorAt(text);
}

void SetTextColour(int colour) {
  Services& s = services();
  if (s.screen.mode == Mode::kGraphics) {
    s.text.colour = colour & 15;
    return;
  }
  // On the text screen the colour sets the attribute's foreground and keeps its background;
  // 16..31 are the same foregrounds blinking.
  if (colour < 0 || colour > 31) Fail(kIllegalFunctionCall);
  const int blink = colour >= 16 ? 0x80 : 0;
  s.text.colour = (s.text.colour & 0x70) | blink | (colour & 15);
}

void PrintText(std::string_view text) {
  const TextState& state = services().text;
  // A string that fits on a row is never split across two.
  const auto length = static_cast<int>(std::min<std::size_t>(text.size(), kColumns + 1));
  if (!state.pending_wrap && length <= kColumns && state.column + length - 1 > kColumns) {
    NewLine();
  }
  PutCharacters(text);
}

void NewLine() {
  TextState& text = services().text;
  ResolvePendingWrap(text);
  text.column = 1;
  if (text.row == TextRows()) {
    Scroll();
  } else {
    ++text.row;
  }
  ShowCursorAt(text);
}

}  // namespace display
