#pragma once

namespace app {

// Clears the screen area to blue and draws the black grid of 10 x 8 divisions.
void DrawGraticule();

}  // namespace app
