#pragma once

// The picture of a screen: what the program shows, in palette indices, and as RGB bytes.

#include <cstdint>
#include <vector>

#include "display/screen.h"

namespace display {

// A picture in palette indices, as it leaves the program: 640 x 480 in graphics mode, the text
// screen's 80 x 25 cells drawn with the same 8 x 16 glyphs (640 x 400) in text mode.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Text mode: foreground bits 0-3, background bits 4-6; the blink bit shows as steady.
IndexedImage RenderScreen(const Screen& screen);

// Blanks the cells of text row `row` from column `first` to `last` of a graphics-mode picture
// (8 x 16 pixels each, from 1) as a blank printed there would: the black of a cell's background.
// Cells outside the screen are left out; a text-mode picture is left as it is.
void BlankCells(IndexedImage& image, int row, int first, int last);

// RGB bytes, three per pixel, row by row.
std::vector<std::uint8_t> ToRgb(const IndexedImage& image);

}  // namespace display
