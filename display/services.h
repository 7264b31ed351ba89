#pragma once

// The services' own state, shared by their implementation files and by the program's runner.
// The instrument never includes this; it sees only display/display.h.

#include <cstdint>

#include "display/screen.h"

namespace display {

class Frontend;

// A viewport-relative pixel position. Wide enough for any mapped point: the trace reaches about
// 611,000 pixels from the centre line, and the last point referenced keeps such an end unclipped.
struct PixelPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct GraphicsState {
  // Clip rectangle in screen pixels, inclusive.
  int clip_xmin = 0, clip_ymin = 0, clip_xmax = Surface::kWidth - 1,
      clip_ymax = Surface::kHeight - 1;
  // The screen pixel that viewport-relative (0, 0) denotes.
  int origin_x = 0, origin_y = 0;
  // One less than the viewport's width and height.
  int extent_w = Surface::kWidth - 1, extent_h = Surface::kHeight - 1;
  bool window_active = false;
  float wxmin = 0, wxmax = 0, wymin = 0, wymax = 0;
  float sx = 0, sy = 0;
  PixelPoint last{Surface::kWidth / 2, Surface::kHeight / 2};
  int pen_colour = 15;
};

struct TextState {
  int row = 1;
  int column = 1;
  bool pending_wrap = false;
  // Graphics mode: the text colour 0..15. Text mode: the attribute byte.
  int colour = 7;
};

struct Services {
  Screen screen;
  GraphicsState graphics;
  TextState text;
  Frontend* frontend = nullptr;
};

// The one instance, alive for the whole run.
extern Services the_services;
inline Services& services() { return the_services; }

// Number of text rows of the current mode: 30 in graphics, 25 in text.
int TextRows();

}  // namespace display
