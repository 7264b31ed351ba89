#include "frontends/missing_program.h"

#include <string>
#include <string_view>

#include "display/graphics/font.h"
#include "display/text/utf8.h"

namespace frontends {

using display::DecodeUtf8;
using display::Failure;
using display::Screen;
using display::TextCell;
using display::TextScreen;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

// The code page 437 form of a UTF-8 text; '?' for a character without one.
std::string Cp437(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = DecodeUtf8(text, at);
    const auto byte = c.length != 0 ? UnicodeToCp437(c.code_point) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : '?';
    at += c.length != 0 ? c.length : 1;
  }
  return out;
}

// Writes `text` from `row` on, broken at blanks into rows of the screen's width (a word longer
// than a row is cut); the row after the last one written.
int PutWrapped(std::string_view text, int row, TextScreen& screen) {
  constexpr auto kWidth = static_cast<std::size_t>(TextScreen::kColumns);
  while (!text.empty() && row <= TextScreen::kRows) {
    std::size_t length = text.size();
    if (length > kWidth) {
      const std::size_t blank = text.rfind(' ', kWidth);
      length = blank != std::string_view::npos && blank > 0 ? blank : kWidth;
    }
    for (std::size_t i = 0; i < length; ++i) {
      screen.at(row, static_cast<int>(i) + 1).character = static_cast<std::uint8_t>(text[i]);
    }
    text.remove_prefix(length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    ++row;
  }
  return row;
}

}  // namespace

void PutMissingProgram(const Failure& failure, Screen& screen) {
  screen.text.Fill(TextCell{});
  std::string message = Cp437(failure.message);
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] -= 'a' - 'A';
  const int row = PutWrapped(message + ".", 1, screen.text);
  PutWrapped(Cp437("Pulse una tecla para volver al osciloscopio."), row + 1, screen.text);
  screen.cursor_visible = false;
}

}  // namespace frontends
