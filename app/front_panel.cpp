#include "app/front_panel.h"

#include "display/display.h"

namespace app {

void DrawFrontPanel() { display::SetGraphicsMode(); }

void PutLabel(int column, int row, const std::string& text, int foreground, int /*background*/) {
  display::SetTextColour(foreground);
  display::SetCursor(row, column);
  display::PrintText(text);
}

}  // namespace app
