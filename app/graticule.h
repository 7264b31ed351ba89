#pragma once

namespace app {

// Clears the screen area to blue and draws the black grid of 10 x 8 divisions and the ticks of
// the two centre axes; leaves the pen at (200, 320) in colour 0.
void DrawGraticule();

}  // namespace app
