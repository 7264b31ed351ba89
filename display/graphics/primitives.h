#pragma once

// The line primitive and point mapping of the graphics services, shared by the drawing calls and
// the turtle interpreter.

#include <cstdint>

#include "display/services.h"

namespace display {

// Fails with error 5 unless the display is in graphics mode.
void RequireGraphicsMode();

// Maps a logical point to viewport-relative pixels, through the window when one is active.
PixelPoint MapPoint(float x, float y);

// Draws a solid line between two viewport-relative pixels, clipped to the clip rectangle. Does
// not move the last point referenced; the callers do.
void DrawLine(PixelPoint from, PixelPoint to, int colour);

}  // namespace display
