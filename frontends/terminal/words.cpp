#include "frontends/terminal/words.h"

#include <algorithm>
#include <cstddef>

#include "display/graphics/font.h"
#include "display/text/utf8.h"
#include "frontends/terminal/layout.h"

namespace frontends {

using display::DecodeUtf8;
using display::kCp437ToUnicode;
using display::ScreenWords;
using display::Utf8Character;

namespace {

// About as many characters as the four settings take in words ("Sensibilidad 200 mV por
// división; base de tiempos 100 µs por división; frecuencia 1.0 KHz; tensión 1 Vpp").
constexpr int kUsualSettingsLength = 110;

constexpr std::uint8_t kWordsColour = 7;  // light grey on black, as the panel's readouts

std::u32string FromCp437(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    out += byte == 0 ? U' ' : kCp437ToUnicode[byte];
  }
  return out;
}

std::u32string FromUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = DecodeUtf8(text, at);
    out += c.length == 0 ? U'?' : c.code_point;
    at += c.length == 0 ? 1 : c.length;
  }
  return out;
}

// Blanks at either end dropped.
std::u32string_view Trimmed(std::u32string_view text) {
  const std::size_t first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(U' ') - first + 1);
}

// Where the line that `rest` begins ends, in a line of at most `limit` characters.
std::size_t LineEnd(std::u32string_view rest, std::size_t limit) {
  if (rest.size() <= limit) return rest.size();
  // After the last "; " within the width: a setting stays whole where it fits a line.
  if (const std::size_t phrase = rest.rfind(U"; ", limit - 1);
      phrase != std::u32string_view::npos) {
    return phrase + 1;
  }
  // The last blank that leaves the line within the width, one that keeps a number with its unit
  // ("1 Vpp") first; else the width itself.
  const std::size_t last = rest.rfind(U' ', limit);
  std::size_t blank = last;
  while (blank != std::u32string_view::npos && blank > 0 && rest[blank - 1] >= U'0' &&
         rest[blank - 1] <= U'9') {
    blank = rest.rfind(U' ', blank - 1);
  }
  if (blank == std::u32string_view::npos || blank == 0) blank = last;
  return blank == std::u32string_view::npos || blank == 0 ? limit : blank;
}

}  // namespace

std::u32string SettingsText(const ScreenWords& words) { return FromCp437(words.description); }

std::u32string EntryText(const ScreenWords& words) {
  if (!words.entering) return {};
  std::u32string entry = FromCp437(words.prompt + words.line);
  while (!entry.empty() && entry.back() == U' ') entry.pop_back();
  return entry;
}

std::vector<std::u32string> WrapWords(std::u32string_view text, int width) {
  std::vector<std::u32string> lines;
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  for (std::u32string_view rest = Trimmed(text); !rest.empty();) {
    const std::size_t end = LineEnd(rest, limit);
    lines.emplace_back(Trimmed(rest.substr(0, end)));
    rest = Trimmed(rest.substr(end));
  }
  return lines;
}

int SettingsRows(const ScreenWords& words, int columns) {
  const int usual = (kUsualSettingsLength + columns - 1) / std::max(columns, 1);
  return std::max(static_cast<int>(WrapWords(SettingsText(words), columns).size()), usual);
}

void PutLines(const std::vector<std::u32string>& lines, int row, int rows, CellGrid& grid) {
  for (int r = row; r < std::min(row + rows, grid.rows); ++r) {
    const std::size_t line = static_cast<std::size_t>(r - row);
    const std::u32string_view text = line < lines.size() ? lines[line] : std::u32string_view{};
    for (int c = 0; c < grid.columns; ++c) {
      const std::size_t at = static_cast<std::size_t>(c);
      const char32_t shown =
          at < text.size() && text[at] >= 0x20 && text[at] != 0x7f ? text[at] : U' ';
      grid.at(c, r) = {shown, kWordsColour, 0};
    }
  }
}

void PutWords(const ScreenWords& words, int row, int rows, CellGrid& grid) {
  if (rows <= 0) return;
  std::vector<std::u32string> lines = WrapWords(SettingsText(words), grid.columns);
  // The entry on the last row, however many the settings take; of an entry longer than the row,
  // its end, where the typing goes on.
  lines.resize(static_cast<std::size_t>(rows - 1));
  const std::u32string entry = EntryText(words);
  const auto width = static_cast<std::size_t>(grid.columns);
  lines.push_back(entry.size() > width ? entry.substr(entry.size() - width) : entry);
  PutLines(lines, row, rows, grid);
}

void PutTooSmall(CellGrid& grid) {
  const std::u32string line =
      FromUtf8("El terminal es demasiado peque\u00f1o: hacen falta " +
               std::to_string(kLeastColumns) + " x " + std::to_string(kLeastRows) + " caracteres.");
  PutLines(WrapWords(line, grid.columns), 0, grid.rows, grid);
}

}  // namespace frontends
