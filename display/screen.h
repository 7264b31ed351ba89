#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A box of the graphics screen that stands for a key: a tap or a click inside it types the key.
struct KeyBox {
  int x = 0, y = 0;  // its top-left pixel
  int width = 0, height = 0;
  std::string key;  // the key string it types
  bool operator==(const KeyBox&) const = default;
};

// The screen in words, for a front-end that tells it otherwise than in pixels: a screen reader,
// a status line. Code page 437 strings, as the program prints them.
struct ScreenWords {
  std::string description;  // what the program says its screen shows (DescribeScreen)
  // While InputNumber waits for a number: its prompt and the line typed so far.
  bool entering = false;
  std::string prompt;
  std::string line;
  bool operator==(const ScreenWords&) const = default;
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
  // The picture's key boxes (AddKeyBox), its words and its trace's colour (SetTraceColour, -1
  // where none was named); none is drawn. A new mode forgets them.
  std::vector<KeyBox> key_boxes;
  ScreenWords words;
  int trace_colour = -1;
};

// What a front-end has on show, so that it draws a frame only when the picture changed. Only the
// mode's own picture is kept (and the text cursor in text mode), so that keeping it costs no more
// than the picture on show.
class ShownPicture {
 public:
  // Whether `screen` is to be drawn: nothing was shown yet, Forget was called since, or its
  // picture is not the one on show: another mode, or in graphics mode other pixels, in text mode
  // other cells or another cursor. When it is, its picture is kept as the one on show.
  bool Update(const Screen& screen);
  // The next Update draws whatever the screen holds, as after a resize or a cleared display.
  void Forget() { valid_ = false; }
  // The picture on show; in the mode's picture only.
  const Screen& picture() const { return shown_; }

 private:
  Screen shown_;
  bool valid_ = false;
};

// The key of the key box under a point of the picture, if any. The point is given as fractions
// of the picture's width and height from its top-left corner (0 to 1), whatever size it is shown
// at; `slack` pixels around each box count as inside it (a finger covers more than a pointer),
// and where the slack of two boxes overlaps the nearer box is taken.
std::optional<std::string> KeyAt(const Screen& screen, double across, double down, int slack = 0);
// The same over the key boxes of a screen in `mode`.
std::optional<std::string> KeyAt(Mode mode, std::span<const KeyBox> boxes, double across,
                                 double down, int slack = 0);

// The screen in one line of UTF-8 words: while a number is being typed its prompt and the line
// so far ("Frecuencia: 25"), else the program's description. Empty when the program said nothing.
std::string ScreenInWords(const Screen& screen);

}  // namespace display
