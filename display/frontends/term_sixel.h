#pragma once

#include <string>

#include "display/render.h"

namespace display {

// The rows top .. bottom - 1 of a picture as one sixel image, ready to be written at the cursor:
// the 16 palette colours in colour registers 0 to 15 (each pixel's own index, nothing quantised),
// then the rows in bands of six. A band cut short by `bottom` leaves the terminal's pixels below
// it untouched, so the image can be sent again in pieces.
std::string EncodeSixel(const IndexedImage& image, int top, int bottom);

}  // namespace display
