#pragma once

#include <array>
#include <cstdint>

#include "display/graphics/surface.h"

namespace display {

enum class Mode { kText, kGraphics };

// One cell of the 80 x 25 text screen: a code page 437 character and its attribute (bits 0-3
// foreground, bits 4-6 background, bit 7 blink).
struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const TextCell&) const = default;
};

// The 80 x 25 text screen.
class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Row and column count from 1, as the text services do.
  TextCell& at(int row, int column) { return cells_[(row - 1) * kColumns + (column - 1)]; }
  const TextCell& at(int row, int column) const {
    return cells_[(row - 1) * kColumns + (column - 1)];
  }
  void Fill(TextCell cell) { cells_.fill(cell); }
  bool operator==(const TextScreen&) const = default;

 private:
  std::array<TextCell, kColumns * kRows> cells_{};
};

// What the display shows: the mode and the picture of that mode. Front-ends present it.
struct Screen {
  Mode mode = Mode::kText;
  Surface pixels;
  TextScreen text;
  // The text screen's cursor: hidden while the program runs, shown again when it ends.
  bool cursor_visible = false;
  int cursor_row = 1;
  int cursor_column = 1;
};

}  // namespace display
