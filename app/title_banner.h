#pragma once

namespace app {

// The title "Simulador de osciloscopio" at twice the font's size across the top of the panel,
// in a double black frame with a light grey band. Prints the title small first, inside the screen
// area, where the graticule covers it afterwards.
void DrawTitleBanner();

// The small dark grey plate with a light edge in the upper left corner, lettered in black.
void DrawLogo();

}  // namespace app
