#include "frontends/web/help_screen.h"

#include <string>
#include <string_view>

#include "display/graphics/font.h"
#include "display/text/utf8.h"
#include "help/pager.h"

namespace frontends {

using display::DecodeUtf8;
using display::TextScreen;
using display::UnicodeToCp437;
using display::Utf8Character;

namespace {

constexpr std::uint8_t kPlain = 0x07;     // light grey on black
constexpr std::uint8_t kBold = 0x0F;      // bold brightens the foreground
constexpr std::uint8_t kReversed = 0x70;  // black on light grey

// Writes UTF-8 text from column 1 of a row, as far as the row reaches.
void PutRow(TextScreen& text, int row, std::string_view line, std::uint8_t attribute) {
  int column = 1;
  for (std::size_t at = 0; at < line.size() && column <= TextScreen::kColumns; ++column) {
    const Utf8Character c = DecodeUtf8(line, at);
    at += c.length == 0 ? 1 : c.length;
    const std::uint8_t byte = c.length == 0 ? '?' : UnicodeToCp437(c.code_point).value_or('?');
    text.at(row, column) = {byte, attribute};
  }
}

}  // namespace

void PutHelpPage(std::span<const help::Page> pages, std::size_t index, TextScreen& text) {
  text.Fill({' ', kPlain});
  const help::Page& page = pages[index];
  PutRow(text, 1, page.heading, kBold);
  std::string rule;
  for (int i = 0; i < TextScreen::kColumns; ++i) rule += "\u2500";
  PutRow(text, 2, rule, kPlain);
  int row = 3;
  for (std::string_view line : page.lines) {
    if (row > help::kPageRows) break;
    PutRow(text, row++, line, kPlain);
  }
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    text.at(TextScreen::kRows, column) = {' ', kReversed};
  }
  PutRow(text, TextScreen::kRows, help::Prompt(index, pages.size()), kReversed);
}

}  // namespace frontends
