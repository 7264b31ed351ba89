// Where the terminal front-end puts the graphics screen: sixel and kitty pictures at the largest
// whole multiple of their size that fits, shrunk below it with the settings in words beneath,
// half blocks fitted to the cells, and a line where the terminal is too small.
#include <gtest/gtest.h>

#include <ostream>

#include "frontends/terminal/layout.h"

namespace frontends {
void PrintTo(const PictureLayout& l, std::ostream* out) {
  *out << (l.too_small ? "too small; " : "") << l.picture.width << " x " << l.picture.height
       << " (times " << l.times << ") at column " << l.column << ", row " << l.row << "; words "
       << l.words_rows << " rows from row " << l.words_row;
}
}  // namespace frontends

namespace {

using frontends::PictureLayout;
using frontends::TerminalGeometry;
using frontends::TerminalGraphics;

struct Case {
  const char* name;
  TerminalGraphics graphics;
  TerminalGeometry terminal;  // columns, rows, cell width and height, image limit
  int width, height;          // the picture's own size
  int settings_rows;
  PictureLayout layout;  // too small, picture, times, column, row, words row, words rows
};

constexpr auto kSixel = TerminalGraphics::kSixel;
constexpr auto kKitty = TerminalGraphics::kKitty;
constexpr auto kHalfBlocks = TerminalGraphics::kHalfBlocks;

const Case kCases[] = {
    // A 1300 x 992 pixel terminal of 6 x 13 cells: twice the size fits above the free last row.
    {"Twice", kSixel, {216, 76, 6, 13, {}}, 640, 480, 2, {false, {1280, 960}, 2, 1, 0, 0, 0}},
    // The same terminal with a sixel limit of 1000 x 1000: once, centred.
    {"LimitedToOnce",
     kSixel,
     {216, 76, 6, 13, {1000, 1000}},
     640,
     480,
     2,
     {false, {640, 480}, 1, 54, 19, 0, 0}},
    // Exactly once: 80 x 31 cells of 8 x 16, the last row free.
    {"ExactlyOnce", kKitty, {80, 31, 8, 16, {}}, 640, 480, 2, {false, {640, 480}, 1, 0, 0, 0, 0}},
    // One pixel short of once, in height: shrunk, the words in the rows below the picture.
    {"ShortOfOnce", kKitty, {80, 30, 8, 16, {}}, 640, 480, 2, {false, {576, 432}, 0, 4, 0, 27, 3}},
    // A 100 x 35 terminal of 6 x 13 cells: shrunk, never blurred above what fits.
    {"Shrunk", kSixel, {100, 35, 6, 13, {}}, 640, 480, 2, {false, {555, 416}, 0, 3, 0, 32, 3}},
    // A 3840 x 2160 screen of 16 x 32 cells: four times, by the height.
    {"FourTimes",
     kKitty,
     {240, 67, 16, 32, {}},
     640,
     480,
     1,
     {false, {2560, 1920}, 4, 40, 3, 0, 0}},
    // The text screen's 640 x 400 twice on 1280 x 800 pixels and a free row.
    {"TextTwice", kSixel, {160, 51, 8, 16, {}}, 640, 400, 2, {false, {1280, 800}, 2, 0, 0, 0, 0}},
    // Cells of unknown size: the picture as it is, at the top left.
    {"CellsUnknown", kSixel, {80, 24, 0, 0, {}}, 640, 480, 2, {false, {640, 480}, 1, 0, 0, 0, 0}},
    // Half blocks on 80 x 24 cells of unknown size (square half blocks): the words take three rows.
    {"HalfBlocks80x24",
     kHalfBlocks,
     {80, 24, 0, 0, {}},
     640,
     480,
     2,
     {false, {56, 42}, 0, 12, 0, 21, 3}},
    {"HalfBlocks200x60",
     kHalfBlocks,
     {200, 60, 8, 16, {}},
     640,
     480,
     1,
     {false, {155, 116}, 0, 22, 0, 58, 2}},
    // Narrow cells: more half blocks across.
    {"HalfBlocksNarrowCells",
     kHalfBlocks,
     {120, 40, 7, 16, {}},
     640,
     480,
     1,
     {false, {116, 76}, 0, 2, 0, 38, 2}},
    // Half blocks the picture's own size on a huge terminal: no words.
    {"HalfBlocksOwnSize",
     kHalfBlocks,
     {700, 260, 8, 16, {}},
     640,
     480,
     1,
     {false, {640, 480}, 1, 30, 10, 0, 0}},
    // Too small for anything recognisable, in either direction.
    {"TooSmall", kHalfBlocks, {30, 8, 0, 0, {}}, 640, 480, 2, {true, {}, 0, 0, 0, 0, 0}},
    {"TooNarrow", kSixel, {39, 40, 8, 16, {}}, 640, 480, 2, {true, {}, 0, 0, 0, 0, 0}},
    {"TooLow", kKitty, {200, 11, 8, 16, {}}, 640, 480, 2, {true, {}, 0, 0, 0, 0, 0}},
    {"JustLargeEnough",
     kHalfBlocks,
     {40, 12, 0, 0, {}},
     640,
     480,
     3,
     {false, {21, 16}, 0, 9, 0, 8, 4}},
};

TEST(LayOutPicture, TheLargestWholeMultipleOrShrunkWithTheWords) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frontends::LayOutPicture(c.graphics, c.terminal, c.width, c.height, c.settings_rows),
              c.layout);
  }
}

}  // namespace
