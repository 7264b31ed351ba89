#include "display/text/text_dump.h"

#include <algorithm>

#include "display/graphics/font.h"
#include "display/image/palette.h"
#include "display/text/utf8.h"

namespace display {

namespace {

bool IsBlank(const TextCell& cell) { return cell.character == 0 || cell.character == ' '; }

// The SGR sequence for an attribute: the foreground as the palette has it, bright colours as the
// terminal's bright set, and the background, black too, so that on a terminal of any colour
// scheme the screen looks as it does on its own black screen. The blink bit shows as steady, as
// in screenshots.
std::string Sgr(std::uint8_t attribute) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  std::string sgr = "\x1b[0;";
  sgr += std::to_string((foreground < 8 ? 30 : 90) + (TerminalColour(foreground) & 7));
  return sgr + ";" + std::to_string(40 + TerminalColour(background)) + "m";
}

// A row of `width` blanks on black, as a blank row between lines shows in colour.
std::string BlankRow(int width) {
  return Sgr(0x07) + std::string(static_cast<std::size_t>(width), ' ') + "\x1b[0m\n";
}

// Appends columns 1 to `last` of a row and its line end; in colour each cell with its colours.
void AppendRow(std::string& out, const TextScreen& text, int row, int last, bool ansi_colours) {
  int attribute = -1;
  for (int column = 1; column <= last; ++column) {
    const TextCell& cell = text.at(row, column);
    // A blank shows only its background: it needs no sequence of its own on the same one.
    const bool same = IsBlank(cell) ? attribute >= 0 && ((cell.attribute ^ attribute) & 0x70) == 0
                                    : (cell.attribute & 0x7F) == attribute;
    if (ansi_colours && !same) {
      attribute = cell.attribute & 0x7F;
      out += Sgr(cell.attribute);
    }
    AppendUtf8(out, IsBlank(cell) ? U' ' : kCp437ToUnicode[cell.character]);
  }
  if (ansi_colours) out += "\x1b[0m";
  out += '\n';
}

}  // namespace

std::string TextScreenAsUtf8(const TextScreen& text, bool ansi_colours, int width) {
  const int padded = std::clamp(width, 1, TextScreen::kColumns);
  std::string out;
  // Blank rows are held back until a row with text follows them.
  int blank_rows = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    int last = TextScreen::kColumns;
    // A blank on a coloured background shows when colours are written.
    const auto trimmed = [&](const TextCell& cell) {
      return IsBlank(cell) && (!ansi_colours || (cell.attribute & 0x70) == 0);
    };
    while (last >= 1 && trimmed(text.at(row, last))) --last;
    if (last == 0) {
      ++blank_rows;
      continue;
    }
    for (; blank_rows > 0; --blank_rows) out += ansi_colours ? BlankRow(padded) : "\n";
    // In colour the row's cells are written up to the terminal's width at least, so that each
    // shows its background.
    AppendRow(out, text, row, ansi_colours ? std::max(last, padded) : last, ansi_colours);
  }
  return out;
}

}  // namespace display
