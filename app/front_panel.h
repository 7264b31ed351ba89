#pragma once

#include <string>

namespace app {

// Draws the whole front panel on a fresh graphics screen.
void DrawFrontPanel();

// Prints a text at a cell in a colour; the cursor stays right after it. The background is
// accepted and not used: every character paints its whole cell on black.
void PutLabel(int column, int row, const std::string& text, int foreground, int background);

}  // namespace app
