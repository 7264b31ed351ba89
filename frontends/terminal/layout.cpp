#include "frontends/terminal/layout.h"

#include <algorithm>

#include "frontends/terminal/scale.h"

namespace frontends {

using display::PictureSize;

namespace {

// A box of pixels no larger than the terminal's image limit, where it said one.
void Limit(int& box_width, int& box_height, const PictureSize& limit) {
  if (limit.width > 0 && limit.height > 0) {
    box_width = std::min(box_width, limit.width);
    box_height = std::min(box_height, limit.height);
  }
}

// The picture of `rows_used` cell rows centred on the columns and on the first `rows` rows.
void Centre(PictureLayout& layout, int picture_columns, int rows_used, int columns, int rows) {
  layout.column = std::max((columns - picture_columns) / 2, 0);
  layout.row = std::max((rows - rows_used) / 2, 0);
}

// The words below a picture of `picture_rows` cell rows, laid out in `words_rows` rows.
void WordsBelow(PictureLayout& layout, int picture_rows, int words_rows) {
  layout.words_row = layout.row + picture_rows;
  layout.words_rows = words_rows;
}

PictureLayout HalfBlocks(const TerminalGeometry& terminal, PictureSize own, int words_rows) {
  PictureLayout layout;
  const int columns = terminal.columns, rows = terminal.rows;
  // A half block is a cell wide and half a cell high.
  const bool cells_known = terminal.cell_width > 0 && terminal.cell_height > 0;
  const double aspect = cells_known ? 2.0 * terminal.cell_width / terminal.cell_height : 1.0;
  layout.picture = FitPictureToBox(own.width, own.height, columns, 2 * rows, aspect);
  if (layout.picture == own) {
    layout.times = 1;
    Centre(layout, own.width, (own.height + 1) / 2, columns, rows);
    return layout;
  }
  layout.picture = FitPictureToBox(own.width, own.height, columns, 2 * (rows - words_rows), aspect);
  const int picture_rows = (layout.picture.height + 1) / 2;
  Centre(layout, layout.picture.width, picture_rows, columns, rows - words_rows);
  WordsBelow(layout, picture_rows, words_rows);
  return layout;
}

PictureLayout Image(const TerminalGeometry& terminal, PictureSize own, int words_rows) {
  PictureLayout layout;
  const int columns = terminal.columns, rows = terminal.rows;
  const int cell_width = terminal.cell_width, cell_height = terminal.cell_height;
  if (cell_width <= 0 || cell_height <= 0) {
    // Nothing tells how large the terminal is in pixels: the picture as it is, at the top left.
    layout.picture = own;
    layout.times = 1;
    return layout;
  }
  const auto cells_of = [](int pixels, int cell) { return (pixels + cell - 1) / cell; };
  int box_width = columns * cell_width;
  int box_height = (rows - 1) * cell_height;
  Limit(box_width, box_height, terminal.image_limit);
  layout.times = WholeMultiple(own.width, own.height, box_width, box_height);
  if (layout.times >= 1) {
    layout.picture = {own.width * layout.times, own.height * layout.times};
    Centre(layout, cells_of(layout.picture.width, cell_width),
           cells_of(layout.picture.height, cell_height), columns, rows - 1);
    return layout;
  }
  box_width = columns * cell_width;
  box_height = (rows - words_rows) * cell_height;
  Limit(box_width, box_height, terminal.image_limit);
  layout.picture = FitPictureToBox(own.width, own.height, box_width, box_height);
  const int picture_rows = cells_of(layout.picture.height, cell_height);
  Centre(layout, cells_of(layout.picture.width, cell_width), picture_rows, columns,
         rows - words_rows);
  WordsBelow(layout, picture_rows, words_rows);
  return layout;
}

}  // namespace

PictureLayout LayOutPicture(TerminalGraphics graphics, const TerminalGeometry& terminal, int width,
                            int height, int settings_rows) {
  if (terminal.columns < kLeastColumns || terminal.rows < kLeastRows) {
    PictureLayout layout;
    layout.too_small = true;
    return layout;
  }
  // The settings, then the entry's row.
  const int words_rows = std::clamp(settings_rows + 1, 1, terminal.rows - 1);
  return graphics == TerminalGraphics::kHalfBlocks
             ? HalfBlocks(terminal, {width, height}, words_rows)
             : Image(terminal, {width, height}, words_rows);
}

}  // namespace frontends
