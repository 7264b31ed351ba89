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

// RGB bytes, three per pixel, row by row.
std::vector<std::uint8_t> ToRgb(const IndexedImage& image);

}  // namespace display
