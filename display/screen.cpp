/*
 * Gives front-ends three answers about a Screen: whether it needs drawing, which key lies under a
 * point, and what it says in words. Update compares the screen with the kept picture and copies it
 * only on a difference, so the comparing and copying helpers must cover the same fields. Key boxes
 * and words are in neither, so changing them alone causes no redraw.
 */
#include "display/screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/graphics/font.h"
#include "display/text/utf8.h"

namespace display {

namespace {

// Code page 437 text as UTF-8; byte 0, which shows as a blank, as a space.
std::string Utf8Of(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 128 up would index the table negatively.
    const auto byte = static_cast<std::uint8_t>(c);
    AppendUtf8(out, byte == 0 ? U' ' : kCp437ToUnicode[byte]);
  }
  return out;
}

// How far a pixel lies outside a run of pixels, 0 inside it.
int Outside(int at, int first, int size) {
  if (at < first) return first - at;
  // A run from 10 of size 5 ends at 14, so 9 and 15 both give 1.
  return std::max(0, at - (first + size - 1));
}

bool ShowsSamePicture(const Screen& shown, const Screen& screen) {
  if (shown.mode != screen.mode) return false;
  if (screen.mode == Mode::kGraphics) return shown.pixels == screen.pixels;
  // A hidden cursor may move without a redraw.
  return shown.text == screen.text && shown.cursor_visible == screen.cursor_visible &&
         (!shown.cursor_visible ||
          (shown.cursor_row == screen.cursor_row && shown.cursor_column == screen.cursor_column));
}

void KeepPicture(Screen& shown, const Screen& screen) {
  shown.mode = screen.mode;
  if (screen.mode == Mode::kGraphics) {
    shown.pixels = screen.pixels;
    return;
  }
  shown.text = screen.text;
  shown.cursor_visible = screen.cursor_visible;
  shown.cursor_row = screen.cursor_row;
  shown.cursor_column = screen.cursor_column;
}

}  // namespace

std::optional<std::string> KeyAt(const Screen& screen, double across, double down, int slack) {
  return KeyAt(screen.mode, screen.key_boxes, across, down, slack);
}

std::optional<std::string> KeyAt(Mode mode, std::span<const KeyBox> boxes, double across,
                                 double down, int slack) {
  // Negated as a whole so that NaN is refused too, before the casts to int.
  if (!(across >= 0 && across < 1 && down >= 0 && down < 1)) return std::nullopt;
  const int height = mode == Mode::kGraphics ? Surface::kHeight : TextScreen::kRows * kGlyphHeight;
  const int x = static_cast<int>(std::floor(across * Surface::kWidth));
  const int y = static_cast<int>(std::floor(down * height));
  const KeyBox* nearest = nullptr;
  int nearest_distance = std::numeric_limits<int>::max();
  for (const KeyBox& box : boxes) {
    // The larger of the two distances counts: 3 across and 2 down is 3.
    const int distance = std::max(Outside(x, box.x, box.width), Outside(y, box.y, box.height));
    // Strictly nearer, so the earlier box wins a tie or an overlap.
    if (distance <= slack && distance < nearest_distance) {
      nearest = &box;
      nearest_distance = distance;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  return nearest->key;
}

std::string ScreenInWords(const Screen& screen) {
  const ScreenWords& words = screen.words;
  if (!words.entering) return Utf8Of(words.description);
  // Zero bytes are spaces by now, so the trim drops them too.
  std::string line = Utf8Of(words.prompt + words.line);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool ShownPicture::Update(const Screen& screen) {
  if (valid_ && ShowsSamePicture(shown_, screen)) return false;
  KeepPicture(shown_, screen);
  valid_ = true;
  return true;
}

}  // namespace display
