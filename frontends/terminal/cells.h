#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/image/picture.h"
#include "display/screen.h"

namespace frontends {

// How many colours the terminal's SGR sequences can name.
enum class ColourDepth {
  k16,      // the 16 standard colours: their shades are the terminal's own
  k256,     // the 256-colour palette: the nearest of its fixed colours
  kDirect,  // 24-bit colour: the exact palette
};

// What COLORTERM and TERM say about the terminal's colours.
ColourDepth ChooseColourDepth(std::string_view colorterm, std::string_view term);

// The SGR sequence that sets these palette colours as foreground and background.
std::string ColourSequence(int foreground, int background, ColourDepth depth);

// One character cell of the terminal as the front-end wants it shown.
struct TermCell {
  char32_t character = U' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const TermCell&) const = default;
};

// A grid of cells, columns x rows, row by row.
struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<TermCell> cells;
  TermCell& at(int column, int row) {
    return cells[static_cast<std::size_t>(row) * columns + column];
  }
};

// A black grid of this size.
CellGrid BlankGrid(int columns, int rows);

// The text screen at the top left of the grid: code page 437 through the font's table (codes 0
// and 32 as blanks) in the attribute's colours, the blink bit shown steady.
void PutTextScreen(const display::TextScreen& text, CellGrid& grid);

// A picture as half blocks centred on the grid: each cell shows two pixels, the upper one as the
// foreground of "▀", the lower one as its background. The picture must fit: its width at most
// the columns, its height at most twice the rows.
void PutHalfBlocks(const display::IndexedImage& picture, CellGrid& grid);

// The same with the picture's top-left cell at `column`, `row`; it must fit from there.
void PutHalfBlocks(const display::IndexedImage& picture, CellGrid& grid, int column, int row);

// Sends a grid to the terminal, only the cells that changed since the last one.
class CellPainter {
 public:
  // What the terminal shows is unknown (a new size, a cleared or drawn-over screen): the next
  // Paint sends every cell.
  void Forget() { shown_ = CellGrid{}; }

  // The bytes that bring the terminal from the last grid painted to this one.
  std::string Paint(const CellGrid& grid, ColourDepth depth);

 private:
  CellGrid shown_;
};

}  // namespace frontends
