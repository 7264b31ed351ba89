#pragma once

// The services' own state, shared by their implementation files and by the program's runner.
// The instrument never includes this; it sees only display/display.h.

#include "display/graphics/pixel_point.h"
#include "display/graphics/turtle.h"
#include "display/screen.h"

namespace display {

class Frontend;

struct GraphicsState {
  // Clip rectangle in screen pixels, inclusive.
  int clip_xmin = 0, clip_ymin = 0, clip_xmax = Surface::kWidth - 1,
      clip_ymax = Surface::kHeight - 1;
  // The screen pixel that viewport-relative (0, 0) denotes.
  int origin_x = 0, origin_y = 0;
  // One less than the viewport's width and height.
  int extent_w = Surface::kWidth - 1, extent_h = Surface::kHeight - 1;
  // The window: the logical coordinates mapped onto the viewport, when one is set.
  bool window_active = false;
  float window_xmin = 0, window_xmax = 0, window_ymin = 0, window_ymax = 0;
  // The window's pixels per logical unit along each axis.
  float scale_x = 0, scale_y = 0;
  // The last point referenced, where LineTo and the turtle's pen start.
  PixelPoint last{Surface::kWidth / 2, Surface::kHeight / 2};
  int pen_colour = 15;
  bool operator==(const GraphicsState&) const = default;
};

struct TextState {
  int row = 1;
  int column = 1;
  bool pending_wrap = false;
  // Graphics mode: the text colour 0..15. Text mode: the attribute byte.
  int colour = 7;
  bool operator==(const TextState&) const = default;
};

struct Services {
  Screen screen;
  GraphicsState graphics;
  TextState text;
  // The last turtle string drawn, kept read.
  TurtleCache turtle_cache;
  Frontend* frontend = nullptr;

 private:
  // The one instance, alive for the whole run; services() is the one way to it.
  static Services instance_;
  friend Services& services();
};

// The services' state. Inline: the drawing and text calls reach it for every line and character.
inline Services& services() { return Services::instance_; }

// Puts the display in `mode` as a program finds it at its start: both pictures blank, the cursor
// hidden at row 1, column 1, the graphics state, the text state (its colour 15 in graphics mode, 7
// in text mode) and the turtle cache as new, no key box and no words. The front-end stays.
void ResetDisplay(Mode mode);

// Number of text rows of the current mode: 30 in graphics, 25 in text.
int TextRows();

}  // namespace display
