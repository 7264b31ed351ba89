// The palette's numbers on a terminal and the nearest palette colour to other shades.
#include "display/image/palette.h"

#include <gtest/gtest.h>

namespace {

using display::NearestPaletteColour;
using display::Rgb;

TEST(TerminalColour, RedAndBlueSwapAndTheBrightHalfStays) {
  // The terminal's names for the palette's colours, in palette order: black, blue, green, cyan,
  // red, magenta, brown as yellow, light grey as white, then the same eight bright.
  constexpr int kTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int index = 0; index < 16; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(display::TerminalColour(index), kTerminal[index]);
    EXPECT_EQ(display::PaletteIndexOfTerminalColour(kTerminal[index]), index);
  }
}

TEST(NearestPaletteColour, EachPaletteColourIsItsOwnAndOtherShadesTheNearest) {
  for (std::size_t index = 0; index < display::kPalette.size(); ++index) {
    EXPECT_EQ(NearestPaletteColour(display::kPalette[index]), index);
  }
  struct Case {
    Rgb shade;
    int nearest;
  } cases[] = {
      {{171, 84, 0}, 6},     // brown as a sixel decoder gives it back, in whole percent
      {{0, 0, 238}, 1},      // a terminal's blue: nearer 170 than 255
      {{0, 0, 85}, 0},       // as near black as blue: the first of the two
      {{128, 128, 128}, 7},  // mid grey: 42 from light grey, 43 from dark grey
      {{255, 255, 0}, 14},   // a pure yellow is the bright one
      {{92, 92, 255}, 9},    // near light blue
      {{200, 100, 40}, 6},   // orange is brown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int{c.shade.r} << "," << int{c.shade.g} << "," << int{c.shade.b});
    EXPECT_EQ(NearestPaletteColour(c.shade), c.nearest);
  }
}

}  // namespace
