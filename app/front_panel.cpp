#include "app/front_panel.h"

#include <string_view>

#include "app/title_banner.h"
#include "display/display.h"

namespace app {

namespace {

std::string ArrowLegend(int code) { return "[" + display::CharacterFromCode(code) + "]"; }

// The bezel: two outlines, and the ring between them painted black from a seed inside it.
void DrawBezel() {
  display::DrawBox(110, 70, 530, 410, 0);
  display::DrawBox(119, 79, 521, 401, 0);
  display::PaintRegion(126, 76, 0, 0);
}

// The panel's labels. Code page 437 texts: 0xA2 is "ó", 0xA4 "ñ" (its string split so that the
// "a" after it is not read as a hex digit), 0xE6 "µ". Labels 5, 6, 9 and 12 are the initial
// settings, in the cells where the current ones are printed later.
void PutLabels() {
  struct Label {
    int column, row;
    std::string text;
    int colour;
  };
  // clang-format off
  const Label labels[] = {
      {69, 2, "[Esc]", 7},
      {75, 2, "Salir", 7},
      {2, 4, "DIV / V", 7},
      {73, 4, "DIV / t", 7},
      {2, 6, "200 mV", 7},
      {74, 6, "100 \xE6s", 7},
      {2, 10, "T", 7},
      {4, 10, "ensi\xA2n", 7},
      {2, 12, "   1 Vpp", 7},
      {69, 10, "F", 7},
      {71, 10, "recuencia", 7},
      {71, 12, "  1.0 KHz", 7},
      {20, 27, "Pulsa una de las teclas recuadradas en", 7},
      {58, 27, " rojo", 4},
      {4, 29, ArrowLegend(24), 7},
      {8, 29, "Amplia se\xA4" "al", 7},
      {22, 29, ArrowLegend(25), 7},
      {26, 29, "Reduce se\xA4" "al", 7},
      {40, 29, ArrowLegend(27), 7},
      {44, 29, "Estrecha se\xA4" "al", 7},
      {60, 29, ArrowLegend(26), 7},
      {64, 29, "Ensancha se\xA4" "al", 7},
  };
  // clang-format on
  for (const Label& label : labels) PutLabel(label.column, label.row, label.text, label.colour, 0);
}

// The red boxes around the keys' legends, each standing for its key: a tap or a click on it types
// the key.
void DrawKeyBoxes() {
  struct KeyBox {
    int x, y, width;
    std::string_view key;
  };
  const KeyBox boxes[] = {
      {4, 141, 15, "T"},                                              // "T" of Tensión
      {540, 141, 15, "F"},                                            // "F" of Frecuencia
      {541, 13, 46, display::KeyString(display::NamedKey::kEsc)},     // "[Esc]"
      {21, 445, 30, display::KeyString(display::NamedKey::kUp)},      // up arrow
      {165, 445, 30, display::KeyString(display::NamedKey::kDown)},   // down arrow
      {309, 445, 30, display::KeyString(display::NamedKey::kLeft)},   // left arrow
      {469, 445, 30, display::KeyString(display::NamedKey::kRight)},  // right arrow
  };
  for (const KeyBox& box : boxes) {
    DrawKeyBox(box.x, box.y, box.width);
    display::AddKeyBox(box.x, box.y, box.width + 1, kKeyBoxHeight, box.key);
  }
}

}  // namespace

void DrawFrontPanel() {
  display::SetGraphicsMode();
  display::FillBox(0, 0, 639, 479, 3);
  DrawBezel();
  DrawTitleBanner();
  DrawLogo();
  PutLabels();
  // Drawn after the labels, so the red bands cross the legends' cells.
  DrawKeyBoxes();
}

void PutLabel(int column, int row, const std::string& text, int foreground, int /*background*/) {
  display::SetTextColour(foreground);
  display::SetCursor(row, column);
  display::PrintText(text);
}

void DrawKeyBox(int x, int y, int width) {
  const auto outline = [&](int inset, int colour) {
    display::DrawBox(static_cast<float>(x + inset), static_cast<float>(y + inset),
                     static_cast<float>(x + width - inset),
                     static_cast<float>(y + kKeyBoxHeight - 1 - inset), colour);
  };
  outline(0, 0);
  outline(1, 4);
  outline(2, 4);
  outline(3, 4);
}

}  // namespace app
