#include "app/graticule.h"

#include <string_view>

#include "display/display.h"

namespace app {
namespace {

// Passes one turtle string several times in a row, each call going on from the pen the previous
// one left.
void DrawTurtleTimes(int times, std::string_view commands) {
  for (int i = 0; i < times; ++i) display::DrawTurtle(commands);
}

}  // namespace

void DrawGraticule() {
  // The right-hand corner lies beyond the window's right edge; clipping cuts the fill to exactly
  // the screen area.
  display::FillBox(0, -1.1f, 7, 1.1f, 1);
  display::DrawTurtle("C0");
  // Ten divisions across: the vertical lines and the top and bottom borders.
  display::DrawTurtle("BM0,0");
  DrawTurtleTimes(10, "R40 D320 L40 U320 BR40");
  // Eight divisions down: the horizontal lines.
  display::DrawTurtle("BM0,0");
  DrawTurtleTimes(7, "R400 D40 L400 U40 BD40");
  // A tick every fifth of a division on the horizontal centre axis, then on the vertical one.
  display::DrawTurtle("BM0,160");
  DrawTurtleTimes(50, "BR8 U4 BD4 D4 BU4");
  display::DrawTurtle("BM200,0");
  DrawTurtleTimes(40, "BD8 R4 BL4 L4 BR4");
}

}  // namespace app
