/*
 * Owns the single Services instance and the calls that reset or adjust it. Both mode setters go
 * through ResetDisplay, so even choosing the current mode again blanks the screen and drops the
 * key boxes, words and trace colour.
 */
#include "display/services.h"

#include "display/display.h"
#include "display/frontend.h"

namespace display {

Services Services::instance_;

void ResetDisplay(Mode mode) {
  Services& s = services();
  s.screen.mode = mode;
  s.screen.pixels.Fill(0);
  s.screen.text.Fill(TextCell{});
  s.screen.cursor_visible = false;
  s.screen.cursor_row = s.screen.cursor_column = 1;
  s.graphics = GraphicsState{};
  s.text = TextState{.colour = mode == Mode::kGraphics ? 15 : 7};
  s.turtle_cache = TurtleCache{};
  s.screen.key_boxes.clear();
  s.screen.words = ScreenWords{};
  // Outside the 0..15 that SetTraceColour can store, so it stays distinct from colour 0.
  s.screen.trace_colour = -1;
}

int TextRows() { return services().screen.mode == Mode::kGraphics ? 30 : TextScreen::kRows; }

void UseFrontend(Frontend* frontend) { services().frontend = frontend; }

void SetGraphicsMode() { ResetDisplay(Mode::kGraphics); }

void SetTextMode() { ResetDisplay(Mode::kText); }

void DescribeScreen(std::string_view words) { services().screen.words.description = words; }

void AddKeyBox(int x, int y, int width, int height, std::string_view key) {
  services().screen.key_boxes.push_back({x, y, width, height, std::string(key)});
}

// Only the low four bits count: 17 stores 1.
void SetTraceColour(int colour) { services().screen.trace_colour = colour & 15; }

}  // namespace display
