#pragma once

#include <string>
#include <vector>

#include "display/image/picture.h"

namespace frontends {

// The rows top .. bottom - 1 of a picture as one sixel image, ready to be written at the cursor:
// the 16 palette colours in colour registers 0 to 15 (each pixel's own index, nothing quantised),
// then the rows in bands of six. A band cut short by `bottom` leaves the terminal's pixels below
// it untouched, so the image can be sent again in pieces.
std::string EncodeSixel(const display::IndexedImage& image, int top, int bottom);

struct RowRange {
  int top = 0;
  int bottom = 0;  // one past the last row
  bool operator==(const RowRange&) const = default;
};

// The rows to send again to a terminal that shows `shown` so that it shows `picture`, on cells
// `cell_height` pixels high: each run of cell rows with a changed pixel, from the top of its first
// cell row on to a multiple of six rows (a sixel band) or the picture's end. Every row when
// nothing of that size is shown or the cell height is not known (then a sixel image can only be
// placed at the picture's top).
std::vector<RowRange> ChangedSixelRows(const display::IndexedImage& shown,
                                       const display::IndexedImage& picture, int cell_height);

}  // namespace frontends
