/*
 * Reads the shared screen surface back for assertions, as character pictures, colour counts or a
 * described mismatch, and also loads files and runs the instrument on scripted keys. The pixel
 * helpers go through Pixels(), so they see the screen as it stands when called.
 */
#include "tests/testing.h"

#include <fstream>
#include <sstream>

#include "app/instrument.h"
#include "display/frontends/headless.h"

namespace testing_support {

display::Surface& Pixels() { return display::services().screen.pixels; }

std::vector<std::string> Picture(int x, int y, int width, int height, int ink) {
  std::vector<std::string> rows;
  for (int j = 0; j < height; ++j) {
    std::string row;
    for (int i = 0; i < width; ++i) row += Pixels().at(x + i, y + j) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Both corners are included: (0, 0)-(639, 479) covers 640 * 480 pixels.
int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += Pixels().at(x, y) == colour;
  }
  return n;
}

// An empty result means equal; the first mismatch is the first in row order.
std::string ScreenDifference(const display::Surface& expected) {
  int differing = 0;
  std::string first;
  for (int y = 0; y < display::Surface::kHeight; ++y) {
    for (int x = 0; x < display::Surface::kWidth; ++x) {
      if (Pixels().at(x, y) == expected.at(x, y)) continue;
      if (differing++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") expected " +
                std::to_string(expected.at(x, y)) + ", got " + std::to_string(Pixels().at(x, y));
      }
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ, the first at " + first;
}

// Binary mode keeps line ends as stored; a file that cannot be opened reads as "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

display::Outcome RunSession(std::deque<std::string> keys) {
  display::HeadlessFrontend frontend(std::move(keys));
  return display::RunProgram(frontend, app::RunInstrument);
}

}  // namespace testing_support
