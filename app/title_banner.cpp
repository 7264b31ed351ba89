#include "app/title_banner.h"

#include <string>

#include "app/front_panel.h"
#include "display/display.h"

namespace app {

void DrawTitleBanner() {
  // No object with a destructor lives across the loop below: in the web page's build each of its
  // 3,184 reads and 657 boxes would then be a call through JavaScript that catches exceptions,
  // the most of the first screen's time there.
  PutLabel(20, 20, "Simulador de osciloscopio", 7, 0);
  // Every lit pixel of the printed title becomes a 3 x 3 outline at twice its place; the outline's
  // centre is left alone, so the enlarged letters show a grid of single-pixel holes. The title's
  // cells end at x 351, whose column is not read.
  for (int y = 304; y <= 319; ++y) {
    for (int x = 152; x <= 350; ++x) {
      if (display::ReadPoint(static_cast<float>(x), static_cast<float>(y)) != 0) {
        display::DrawBox(static_cast<float>(2 * (x - 90)), static_cast<float>(2 * (y - 295)),
                         static_cast<float>(2 * (x - 91)), static_cast<float>(2 * (y - 294)), 0);
      }
    }
  }
  display::DrawBox(110, 12, 530, 51, 0);
  display::DrawBox(105, 7, 535, 56, 0);
  // The seed lies just inside the outer frame; both frames stop the fill, so only the band
  // between them turns grey.
  display::PaintRegion(106, 8, 7, 0);
}

void DrawLogo() {
  // Two light outlines, then the plate over their top and left sides: the light edge stays only
  // on the right and at the bottom.
  display::DrawBox(6, 8, 91, 25, 7);
  display::DrawBox(6, 8, 92, 26, 7);
  display::FillBox(6, 8, 90, 24, 8);
  display::DrawTurtle("C0 BM10,20");
  // "(C)", on rows 13 to 20.
  display::DrawTurtle("BR3 H2 U3 E2 BR3");
  display::DrawTurtle("BR3 BD2 H1 L2 G1 D3 F1 R2 E1");
  display::DrawTurtle("BD2 BR3 E2 U3 H2");
  // The mark "OSCILOSC.", a glyph a string, capitals 8 pixels high on rows 13 to 20 from column
  // 29 to column 75, two blank columns between glyphs.
  display::DrawTurtle("BR8 R2 F1 D5 G1 L2 H1 U5 E1");
  display::DrawTurtle("BR9 L3 G1 D1 F1 R2 F1 D2 G1 L3");
  display::DrawTurtle("BR10 BU6 H1 L2 G1 D5 F1 R2 E1");
  display::DrawTurtle("BR2 BU6 R2 BL1 D7 BL1 R2");
  display::DrawTurtle("BR2 BU7 D7 R3");
  display::DrawTurtle("BR3 BU7 R2 F1 D5 G1 L2 H1 U5 E1");
  display::DrawTurtle("BR9 L3 G1 D1 F1 R2 F1 D2 G1 L3");
  display::DrawTurtle("BR10 BU6 H1 L2 G1 D5 F1 R2 E1");
  display::DrawTurtle("BR2 R1 D1 L1");
}

}  // namespace app
