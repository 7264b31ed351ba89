#pragma once

// The surface as a picture of several colours, for the panel's tests: one letter per colour, so a
// failure shows which colour stands where.

#include <string>
#include <vector>

#include "tests/support/testing.h"

namespace testing_support {

// '#' black, 'b' blue, '.' cyan, 'r' red, 'w' light grey, 'd' dark grey; any other colour as its
// hexadecimal digit.
inline char ColourLetter(int colour) {
  switch (colour) {
    case 0:
      return '#';
    case 1:
      return 'b';
    case 3:
      return '.';
    case 4:
      return 'r';
    case 7:
      return 'w';
    case 8:
      return 'd';
    default:
      return "0123456789abcdef"[colour & 15];
  }
}

// The rectangle (x, y, width, height) of the surface, one string per row.
inline std::vector<std::string> ColourPicture(int x, int y, int width, int height) {
  std::vector<std::string> rows;
  for (int j = 0; j < height; ++j) {
    std::string row;
    for (int i = 0; i < width; ++i) row += ColourLetter(Pixels().at(x + i, y + j));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace testing_support
