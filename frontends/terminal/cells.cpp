#include "frontends/terminal/cells.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "display/graphics/font.h"
#include "display/image/palette.h"
#include "display/text/utf8.h"

namespace frontends {

using display::AppendUtf8;
using display::IndexedImage;
using display::kCp437ToUnicode;
using display::kPalette;
using display::NearestColour;
using display::Rgb;
using display::TerminalColour;
using display::TextCell;
using display::TextScreen;

namespace {

// The terminal's 256 colours beyond its first 16: a 6 x 6 x 6 cube of red, green and blue levels,
// then a ramp of 24 greys. Every terminal agrees on these shades, unlike on the first 16.
constexpr std::array<Rgb, 240> Fixed256Colours() {
  constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  std::array<Rgb, 240> colours{};
  for (int n = 0; n < 216; ++n) colours[n] = {kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]};
  for (int n = 0; n < 24; ++n) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * n);
    colours[216 + n] = {grey, grey, grey};
  }
  return colours;
}

// The terminal's colour number 16..255 nearest to each palette colour. The search is the
// palette's own nearest-colour rule, run the other way: over the terminal's fixed colours, for
// the palette's shades, where NearestPaletteColour runs over the palette for any shade.
constexpr std::array<int, 16> kNearest256 = [] {
  constexpr std::array<Rgb, 240> kFixed = Fixed256Colours();
  std::array<int, 16> numbers{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    numbers[i] = 16 + static_cast<int>(NearestColour(kPalette[i], kFixed));
  }
  return numbers;
}();

void AppendColour(std::string& out, int colour, bool background, ColourDepth depth) {
  const Rgb rgb = kPalette[colour & 15];
  const int terminal = TerminalColour(colour & 15);
  switch (depth) {
    case ColourDepth::kDirect:
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
      break;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(kNearest256[colour & 15]);
      break;
    case ColourDepth::k16:
      // 30-37 and 40-47 the dark colours, 90-97 and 100-107 the bright ones.
      out += std::to_string((background ? 40 : 30) + (terminal >= 8 ? 60 : 0) + (terminal & 7));
      break;
  }
}

}  // namespace

ColourDepth ChooseColourDepth(std::string_view colorterm, std::string_view term) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::kDirect;
  if (term.find("-direct") != std::string_view::npos) return ColourDepth::kDirect;
  if (term.find("256color") != std::string_view::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

std::string ColourSequence(int foreground, int background, ColourDepth depth) {
  std::string out = "\x1b[";
  AppendColour(out, foreground, false, depth);
  out += ';';
  AppendColour(out, background, true, depth);
  out += 'm';
  return out;
}

CellGrid BlankGrid(int columns, int rows) {
  CellGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  grid.cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{U' ', 0, 0});
  return grid;
}

void PutTextScreen(const TextScreen& text, CellGrid& grid) {
  const int rows = std::min(grid.rows, TextScreen::kRows);
  const int columns = std::min(grid.columns, TextScreen::kColumns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const TextCell& cell = text.at(r + 1, c + 1);
      const char32_t shown = kCp437ToUnicode[cell.character];
      // No control character reaches the terminal: code 0 maps to a spacing blank already, but
      // the table is generated and this is the last place to catch it.
      grid.at(c, r) = {cell.character == 0 || shown < 0x20 || shown == 0x7f ? U' ' : shown,
                       static_cast<std::uint8_t>(cell.attribute & 15),
                       static_cast<std::uint8_t>((cell.attribute >> 4) & 7)};
    }
  }
}

void PutHalfBlocks(const IndexedImage& picture, CellGrid& grid) {
  PutHalfBlocks(picture, grid, (grid.columns - picture.width) / 2,
                (grid.rows - (picture.height + 1) / 2) / 2);
}

void PutHalfBlocks(const IndexedImage& picture, CellGrid& grid, int column, int row) {
  const int cell_rows = (picture.height + 1) / 2;
  assert(column >= 0 && row >= 0 && column + picture.width <= grid.columns &&
         row + cell_rows <= grid.rows);
  for (int r = 0; r < cell_rows; ++r) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t upper = picture.at(x, 2 * r) & 15;
      const std::uint8_t lower = 2 * r + 1 < picture.height ? picture.at(x, 2 * r + 1) & 15 : 0;
      // Two equal pixels are a blank of their colour: fewer colour changes to send.
      grid.at(column + x, row + r) =
          upper == lower ? TermCell{U' ', lower, lower} : TermCell{U'\u2580', upper, lower};
    }
  }
}

std::string CellPainter::Paint(const CellGrid& grid, ColourDepth depth) {
  const bool known = shown_.columns == grid.columns && shown_.rows == grid.rows;
  std::string out;
  int cursor_row = -1, cursor_column = -1;  // where the terminal's cursor is, if known
  int foreground = -1, background = -1;     // the colours in force, if known
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * grid.columns + c;
      const TermCell& cell = grid.cells[i];
      if (known && shown_.cells[i] == cell) continue;
      if (r != cursor_row || c != cursor_column) {
        out += "\x1b[" + std::to_string(r + 1) + ';' + std::to_string(c + 1) + 'H';
      }
      // A blank shows only its background.
      const bool blank = cell.character == U' ';
      if (cell.background != background || (!blank && cell.foreground != foreground)) {
        out += ColourSequence(cell.foreground, cell.background, depth);
        foreground = cell.foreground;
        background = cell.background;
      }
      AppendUtf8(out, cell.character);
      cursor_row = r;
      // After the last column the cursor waits at the edge; the next cell is placed anew.
      cursor_column = c + 1 < grid.columns ? c + 1 : -1;
    }
  }
  shown_ = grid;
  return out;
}

}  // namespace frontends
