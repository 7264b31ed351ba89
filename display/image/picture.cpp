/*
 * Turns a screen into a picture of palette indices, which stay indices until ToRgb looks each one
 * up. Graphics mode copies the surface as it is, while text mode paints every cell from its glyph.
 * BlankCells changes an indexed picture in place, so it has to run before ToRgb for the blanks to
 * show in the RGB bytes.
 */
#include "display/image/picture.h"

#include <algorithm>

#include "display/graphics/font.h"
#include "display/image/palette.h"

namespace display {

IndexedImage RenderScreen(const Screen& screen) {
  IndexedImage image;
  image.width = Surface::kWidth;
  if (screen.mode == Mode::kGraphics) {
    image.height = Surface::kHeight;
    image.pixels.assign(screen.pixels.data(),
                        screen.pixels.data() + Surface::kWidth * Surface::kHeight);
    return image;
  }
  image.height = TextScreen::kRows * kGlyphHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const TextCell cell = screen.text.at(row, column);
      // Attribute 0x9E gives foreground 14 and background 1, since the mask with 7 drops the top
      // bit.
      const std::uint8_t foreground = cell.attribute & 15;
      const std::uint8_t background = (cell.attribute >> 4) & 7;
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint8_t* out = image.pixels.data() +
                            static_cast<std::size_t>((row - 1) * kGlyphHeight + y) * image.width +
                            (column - 1) * kGlyphWidth;
        for (int x = 0; x < kGlyphWidth; ++x) {
          out[x] = GlyphPixel(cell.character, x, y) ? foreground : background;
        }
      }
    }
  }
  return image;
}

void BlankCells(IndexedImage& image, int row, int first, int last) {
  // The height tells the modes apart: a text picture is 400 high and returns here.
  if (image.width != Surface::kWidth || image.height != Surface::kHeight) return;
  // Row 2, cells 3 to 5 give x 16 to 39 and y 16 to 31; clamping leaves an empty range for cells
  // wholly outside.
  const int left = std::max(0, (first - 1) * kGlyphWidth);
  const int right = std::min(image.width, last * kGlyphWidth);
  const int top = std::max(0, (row - 1) * kGlyphHeight);
  const int bottom = std::min(image.height, row * kGlyphHeight);
  for (int y = top; y < bottom && left < right; ++y) {
    std::fill_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width + left,
                right - left, std::uint8_t{0});
  }
}

std::vector<std::uint8_t> ToRgb(const IndexedImage& image) {
  std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb c = kPalette[image.pixels[i] & 15];
    rgb[3 * i] = c.r;
    rgb[3 * i + 1] = c.g;
    rgb[3 * i + 2] = c.b;
  }
  return rgb;
}

}  // namespace display
