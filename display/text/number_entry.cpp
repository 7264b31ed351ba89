#include <optional>
#include <string>

#include "display/display.h"
#include "display/graphics/font.h"
#include "display/input/keys.h"
#include "display/services.h"
#include "display/text/number_reader.h"
#include "display/text/text.h"

namespace display {

namespace {

constexpr std::size_t kLineLimit = 255;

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

// The entry in words while it lasts, for the front-ends (ScreenInWords): its prompt, and the line
// as it stands, which InputNumber keeps up to date. However the entry ends, the words say no more
// of it.
class EntryInWords {
 public:
  explicit EntryInWords(std::string_view prompt) {
    ScreenWords& words = services().screen.words;
    words.entering = true;
    words.prompt = prompt;
    words.line.clear();
  }
  ~EntryInWords() {
    ScreenWords& words = services().screen.words;
    words.entering = false;
    words.prompt.clear();
    words.line.clear();
  }
  EntryInWords(const EntryInWords&) = delete;
  EntryInWords& operator=(const EntryInWords&) = delete;
};

}  // namespace

float InputNumber(std::string_view prompt) {
  PutCharacters(prompt);
  std::string line;
  const EntryInWords in_words(prompt);
  for (;;) {
    const std::string key = AwaitKey();
    const std::optional<NamedKey> named = FindNamedKey(key);
    if (named == NamedKey::kEnter) break;
    if (named == NamedKey::kBackspace || named == NamedKey::kLeft) {
      EraseLast(line);
    } else if (named == NamedKey::kEsc) {
      while (!line.empty()) EraseLast(line);
    } else if (line.size() < kLineLimit) {
      // An extended key enters its byte 0.
      line.push_back(key[0]);
      PutCharacter(static_cast<std::uint8_t>(key[0]), false);
    }
    services().screen.words.line = line;
  }
  NewLine();
  return ReadNumber(line);
}

}  // namespace display
