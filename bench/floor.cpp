/*
 * Records a finished picture as background fills plus the pixels that differ, then repaints it
 * from them. Apply fills every area before writing any ink, so no fill can erase it.
 */
#include "bench/floor.h"

#include <cstring>

namespace bench {

Repaint::Repaint(const display::Surface& picture, std::initializer_list<Area> areas)
    : areas_(areas) {
  for (const Area& area : areas_) {
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) {
        if (picture.at(x, y) != area.background) {
          ink_.emplace_back(y * display::Surface::kWidth + x, picture.at(x, y));
        }
      }
    }
  }
}

void Repaint::Apply(display::Surface& surface) const {
  for (const Area& area : areas_) {
    for (int y = area.top; y <= area.bottom; ++y) {
      std::memset(surface.row(y) + area.left, area.background, area.right - area.left + 1);
    }
  }
  // Offsets are y * kWidth + x from row 0, so the rows must be contiguous.
  std::uint8_t* pixels = surface.row(0);
  for (const auto& [offset, colour] : ink_) pixels[offset] = colour;
}

}  // namespace bench
