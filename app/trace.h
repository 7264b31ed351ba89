#pragma once

namespace app {

// Cycles := the number of signal periods in the 10 horizontal divisions.
void ComputeCycles();

// Repaints the screen area and draws the sine trace in colour 7, named to the display as the
// trace's colour.
void DrawTrace();

}  // namespace app
