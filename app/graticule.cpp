#include "app/graticule.h"

#include "display/display.h"

namespace app {

void DrawGraticule() {
  // The right-hand corner lies beyond the window's right edge; clipping cuts the fill to exactly
  // the screen area.
  display::FillBox(0, -1.1f, 7, 1.1f, 1);
}

}  // namespace app
