#include <string>

#include "display/display.h"
#include "display/graphics/font.h"
#include "display/services.h"
#include "display/text/number_reader.h"
#include "display/text/text.h"

namespace display {

namespace {

constexpr std::size_t kLineLimit = 255;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr char kLeftArrowScanCode = 75;

// On the graphics surface the cell at the text cursor shows inverted while a key is awaited:
// each pixel in colour 15 - old colour. Doing it twice gives the cell back exactly.
void InvertCursorCell() {
  Services& s = services();
  if (s.screen.mode != Mode::kGraphics) return;
  const int left = (s.text.column - 1) * kGlyphWidth;
  const int top = (s.text.row - 1) * kGlyphHeight;
  for (int y = top; y < top + kGlyphHeight; ++y) {
    std::uint8_t* out = s.screen.pixels.row(y) + left;
    for (int x = 0; x < kGlyphWidth; ++x) out[x] ^= 15;
  }
}

// A session that ends while the key is awaited leaves the screen as it is shown, inverted cell
// and all.
std::string AwaitKey() {
  InvertCursorCell();
  std::string key;
  while ((key = ReadKey()).empty()) {
  }
  InvertCursorCell();
  return key;
}

// Drops the last byte of the line and blanks its cell, leaving the cursor there.
void EraseLast(std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  StepBack();
  PaintCharacterCell(' ');
}

}  // namespace

float InputNumber(std::string_view prompt) {
  PutCharacters(prompt);
  std::string line;
  for (;;) {
    const std::string key = AwaitKey();
    const bool extended = key.size() >= 2 && key[0] == 0;
    if (key == std::string(1, kEnter)) break;
    if (key == std::string(1, kBackspace) || (extended && key[1] == kLeftArrowScanCode)) {
      EraseLast(line);
    } else if (key == std::string(1, kEscape)) {
      while (!line.empty()) EraseLast(line);
    } else if (line.size() < kLineLimit) {
      // An extended key enters its byte 0.
      line.push_back(key[0]);
      PutCharacter(static_cast<std::uint8_t>(key[0]), false);
    }
  }
  NewLine();
  return ReadNumber(line);
}

}  // namespace display
