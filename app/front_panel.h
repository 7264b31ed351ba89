#pragma once

#include <string>

namespace app {

// Draws the whole front panel on a fresh graphics screen: the cyan panel, the black bezel around
// the screen area, the title banner and logo, the labels with the initial settings and the red
// key boxes, each made to stand for its key (display::AddKeyBox). Leaves the full screen as the
// viewport, no window, and the text colour 7.
void DrawFrontPanel();

// Prints a text at a cell in a colour; the cursor stays right after it. The background is
// accepted and not used: every character paints its whole cell on black.
void PutLabel(int column, int row, const std::string& text, int foreground, int background);

// Every key box is this many pixels high.
inline constexpr int kKeyBoxHeight = 21;

// Draws one key box whose outer top-left pixel is (x, y): a black edge around a red band three
// pixels wide, width + 1 by kKeyBoxHeight pixels. The pixels inside the band keep their colour.
void DrawKeyBox(int x, int y, int width);

}  // namespace app
