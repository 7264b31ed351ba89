#pragma once

// The screen's 16 colours: their shades, their numbers on a terminal, and the nearest of them to
// any other shade. Every part of the program that turns a palette index into a colour or back
// asks here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace display {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The standard 16-colour palette, by index: bit 0 is blue, bit 1 green, bit 2 red, bit 3 the
// bright half (85 added to every channel; 6, brown, has half its green).
inline constexpr std::array<Rgb, 16> kPalette{{{0, 0, 0},
                                               {0, 0, 170},
                                               {0, 170, 0},
                                               {0, 170, 170},
                                               {170, 0, 0},
                                               {170, 0, 170},
                                               {170, 85, 0},
                                               {170, 170, 170},
                                               {85, 85, 85},
                                               {85, 85, 255},
                                               {85, 255, 85},
                                               {85, 255, 255},
                                               {255, 85, 85},
                                               {255, 85, 255},
                                               {255, 255, 85},
                                               {255, 255, 255}}};

// A terminal numbers the same 16 colours with red and blue the other way round: its colours 0-7
// (SGR 30-37 and 40-47, and the indexed colours 0-7) are black, red, green, yellow, blue,
// magenta, cyan and white, 8-15 (SGR 90-97 and 100-107) their bright kind. So the terminal's
// number is the palette index with bits 0 and 2 swapped, and the same swap turns it back.
constexpr int TerminalColour(int palette_index) {
  return ((palette_index & 1) << 2) | (palette_index & 10) | ((palette_index & 4) >> 2);
}
constexpr int PaletteIndexOfTerminalColour(int terminal_colour) {
  return TerminalColour(terminal_colour);
}

// The position in `colours` of the one nearest to `colour`: the smallest sum of the squared
// differences of red, green and blue; of two as near, the first. `colours` must not be empty.
constexpr std::size_t NearestColour(Rgb colour, std::span<const Rgb> colours) {
  std::size_t best = 0;
  long best_distance = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const long dr = colour.r - colours[i].r, dg = colour.g - colours[i].g,
               db = colour.b - colours[i].b;
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// The palette index of the palette colour nearest to `colour`; exact for the palette's own.
constexpr std::uint8_t NearestPaletteColour(Rgb colour) {
  return static_cast<std::uint8_t>(NearestColour(colour, kPalette));
}

}  // namespace display
