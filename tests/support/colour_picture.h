#pragma once

// The surface as a picture of several colours, for the panel's tests: one letter per colour, so a
// failure shows which colour stands where.

#include <string>
#include <vector>

#include "tests/support/testing.h"

namespace testing_support {

// One letter per colour and one colour per letter: '#' black and '.' cyan, the panel's ink and
// ground; the other dark colours in lower case, their bright kind in upper case ('d' dark grey
// is bright black, 'W' white bright light grey 'w', 'Y' yellow bright brown 'y').
inline constexpr char kColourLetters[17] = "#bg.rmywdBGCRMYW";

constexpr bool LettersDistinct() {
  for (int i = 0; i < 16; ++i) {
    for (int j = i + 1; j < 16; ++j) {
      if (kColourLetters[i] == kColourLetters[j]) return false;
    }
  }
  return true;
}
static_assert(LettersDistinct(), "two colours would print as one letter");

inline char ColourLetter(int colour) { return kColourLetters[colour & 15]; }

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
