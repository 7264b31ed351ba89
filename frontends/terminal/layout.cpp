#include "frontends/terminal/layout.h"

#include <algorithm>

#include "frontends/terminal/scale.h"

namespace display {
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

}  // namespace

PictureLayout LayOutPicture(TerminalGraphics graphics, const TerminalGeometry& terminal, int width,
                            int height, int settings_rows) {
  PictureLayout layout;
  const int columns = terminal.columns, rows = terminal.rows;
  if (columns < kLeastColumns || rows < kLeastRows) {
    layout.too_small = true;
    return layout;
  }
  // The settings, then the entry's row.
  const int words_rows = std::clamp(settings_rows + 1, 1, rows - 1);
  const int cell_width = terminal.cell_width, cell_height = terminal.cell_height;
  const bool cells_known = cell_width > 0 && cell_height > 0;
  const PictureSize own{width, height};

  if (graphics == TerminalGraphics::kHalfBlocks) {
    // A half block is a cell wide and half a cell high.
    const double aspect = cells_known ? 2.0 * cell_width / cell_height : 1.0;
    layout.picture = FitPictureToBox(width, height, columns, 2 * rows, aspect);
    if (layout.picture == own) {
      layout.times = 1;
      Centre(layout, width, (height + 1) / 2, columns, rows);
      return layout;
    }
    layout.picture = FitPictureToBox(width, height, columns, 2 * (rows - words_rows), aspect);
    const int picture_rows = (layout.picture.height + 1) / 2;
    Centre(layout, layout.picture.width, picture_rows, columns, rows - words_rows);
    layout.words_row = layout.row + picture_rows;
    layout.words_rows = words_rows;
    return layout;
  }

  if (!cells_known) {
    // Nothing tells how large the terminal is in pixels: the picture as it is, at the top left.
    layout.picture = own;
    layout.times = 1;
    return layout;
  }
  const auto cells_of = [](int pixels, int cell) { return (pixels + cell - 1) / cell; };
  int box_width = columns * cell_width;
  int box_height = (rows - 1) * cell_height;
  Limit(box_width, box_height, terminal.image_limit);
  layout.times = WholeMultiple(width, height, box_width, box_height);
  if (layout.times >= 1) {
    layout.picture = {width * layout.times, height * layout.times};
    Centre(layout, cells_of(layout.picture.width, cell_width),
           cells_of(layout.picture.height, cell_height), columns, rows - 1);
    return layout;
  }
  box_width = columns * cell_width;
  box_height = (rows - words_rows) * cell_height;
  Limit(box_width, box_height, terminal.image_limit);
  layout.picture = FitPictureToBox(width, height, box_width, box_height);
  const int picture_rows = cells_of(layout.picture.height, cell_height);
  Centre(layout, cells_of(layout.picture.width, cell_width), picture_rows, columns,
         rows - words_rows);
  layout.words_row = layout.row + picture_rows;
  layout.words_rows = words_rows;
  return layout;
}

}  // namespace display
