#pragma once

#include "display/image/picture_size.h"

namespace frontends {

// How the terminal shows the graphics screen.
enum class TerminalGraphics {
  kHalfBlocks,  // "▀" cells in colour, two pixels a cell, shrunk to fit
  kSixel,       // sixel images in 16 colour registers
  kKitty,       // the kitty graphics protocol
};

// The terminal as the layout sees it: its cells, and what is known of their pixels.
struct TerminalGeometry {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;  // a cell's size in pixels; 0 when not known
  int cell_height = 0;
  // The largest image the terminal takes (its sixel geometry), 0 x 0 when it did not say.
  display::PictureSize image_limit{};
};

// The smallest terminal that shows the graphics screen recognisably: the picture and its settings
// in words. A smaller one is told so in one line.
inline constexpr int kLeastColumns = 40;
inline constexpr int kLeastRows = 12;

// Where the graphics screen goes on the terminal.
struct PictureLayout {
  bool too_small = false;  // smaller than kLeastColumns x kLeastRows: only a line that says so
  // The picture's size as shown: image pixels for sixel and kitty, half-block pixels (two to a
  // cell) for half blocks; and the whole multiple of its own size that is, 0 when it is shrunk.
  display::PictureSize picture{};
  int times = 0;
  int column = 0, row = 0;  // the top-left cell of the picture
  // The rows of the settings in words below the picture, their first row and where the entry
  // goes: 0 rows when the picture is shown at its own size or more, and can be read.
  int words_row = 0;
  int words_rows = 0;
  bool operator==(const PictureLayout&) const = default;
};

// The layout of a picture of width x height on the terminal. Sixel and kitty pictures are shown
// at the largest whole multiple of their size that fits the terminal's pixels (and its image
// limit), or, where once does not fit or the pixels are not known to fit, shrunk to fit and the
// settings in words below them. A cell size that is not known shows them once as they are. Half
// blocks are always fitted to the cells, their aspect from the cell size (square pixels when not
// known), and the words go below them unless the picture keeps its own size. `settings_rows` is
// how many rows the settings take in words, the entry's row not counted (WordsRows).
//
// The bottom row stays free of an image, which would scroll the screen reaching down to it.
PictureLayout LayOutPicture(TerminalGraphics graphics, const TerminalGeometry& terminal, int width,
                            int height, int settings_rows);

}  // namespace frontends
