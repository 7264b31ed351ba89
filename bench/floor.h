#pragma once

// Floors: the least work a picture needs, to hold the drawing of the same picture against.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "display/graphics/surface.h"

namespace bench {

// A rectangle of screen pixels, both corners included, and the colour most of it has.
struct Area {
  int left, top, right, bottom;
  std::uint8_t background;
};

// A finished picture of some areas of the screen, as the least work that paints it again: fill
// each area with its background colour, then write every other pixel in a plain loop.
class Repaint {
 public:
  Repaint(const display::Surface& picture, std::initializer_list<Area> areas);

  void Apply(display::Surface& surface) const;

 private:
  std::vector<Area> areas_;
  std::vector<std::pair<int, std::uint8_t>> ink_;  // offset in the surface, colour
};

}  // namespace bench
