#pragma once

// The line primitive of the graphics services and their mode check, shared by the drawing calls and
// the turtle interpreter.

#include <cstdint>

#include "display/services.h"

namespace display {

// Fails with error 5 unless the display is in graphics mode.
void RequireGraphicsMode();

// Draws a solid line between two viewport-relative pixels, clipped to the clip rectangle. Does
// not move the last point referenced; the callers do.
void DrawLine(PixelPoint from, PixelPoint to, int colour);

}  // namespace display
