#include "display/services.h"

#include "display/display.h"
#include "display/frontend.h"

namespace display {

Services the_services;

int TextRows() { return services().screen.mode == Mode::kGraphics ? 30 : TextScreen::kRows; }

void UseFrontend(Frontend* frontend) { services().frontend = frontend; }

void SetGraphicsMode() {
  Services& s = services();
  s.screen.mode = Mode::kGraphics;
  s.screen.pixels.Fill(0);
  s.graphics = GraphicsState{};
  s.text = TextState{};
  s.text.colour = 15;
  s.screen.cursor_row = s.screen.cursor_column = 1;
}

void SetTextMode() {
  Services& s = services();
  s.screen.mode = Mode::kText;
  s.screen.text.Fill(TextCell{' ', 7});
  s.graphics = GraphicsState{};
  s.text = TextState{};
  s.text.colour = 7;
  s.screen.cursor_row = s.screen.cursor_column = 1;
}

}  // namespace display
