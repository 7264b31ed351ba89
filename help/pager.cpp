#include "help/pager.h"

#include <algorithm>

namespace help {

namespace {

constexpr char kEsc = '\x1B';
constexpr char kCtrlC = '\x03';

// A full row of the box-drawing line that underlines each heading.
std::string Rule() {
  std::string rule;
  for (int i = 0; i < kColumns; ++i) rule += "─";
  return rule;
}

// The number of characters of a UTF-8 text: the bytes that do not continue a character.
int Width(std::string_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The length of the UTF-8 character at the start of `bytes`, a stray or cut-off byte counting
// as one character.
std::size_t CharacterLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t at = 1;
  while (at < length && at < bytes.size() && (bytes[at] & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

std::string Prompt(std::size_t index, std::size_t count) {
  std::string prompt = " Página " + std::to_string(index + 1) + " de " + std::to_string(count);
  prompt += index + 1 < count ? " · Cualquier tecla: página siguiente · Esc o Q: salir"
                              : " · Fin de la ayuda · Cualquier tecla: salir";
  return prompt;
}

std::size_t KeyLength(std::string_view bytes) {
  if (bytes[0] != kEsc) return CharacterLength(bytes);
  if (bytes.size() == 1 || bytes[1] == kEsc) return 1;
  if (bytes[1] == 'O') return std::min<std::size_t>(3, bytes.size());
  if (bytes[1] != '[') return 1 + CharacterLength(bytes.substr(1));
  // A control sequence: parameter and intermediate bytes up to a final byte. The Linux console
  // sends its first function keys as Esc [ [ and a letter.
  std::size_t at = 2;
  if (at < bytes.size() && bytes[at] == '[') ++at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3F) ++at;
  return std::min(at + 1, bytes.size());
}

Request Classify(std::string_view key) {
  if (key.size() == 1 && (key[0] == kEsc || key[0] == 'q' || key[0] == 'Q' || key[0] == kCtrlC)) {
    return Request::kLeave;
  }
  return Request::kNext;
}

std::string TerminalPage(std::span<const Page> pages, std::size_t index) {
  const Page& page = pages[index];
  // Home and clear; line ends as carriage return and line feed, whatever the terminal's own
  // translation of them.
  std::string out = "\x1B[H\x1B[2J\x1B[1m";
  out.append(page.heading).append("\x1B[m\r\n").append(Rule()).append("\r\n");
  int row = 2;
  for (std::string_view line : page.lines) {
    out.append(line).append("\r\n");
    ++row;
  }
  for (; row < kPageRows; ++row) out += "\r\n";
  // The prompt fills row 25 to its last column, which leaves the cursor there without scrolling.
  std::string prompt = Prompt(index, pages.size());
  prompt.append(std::max(0, kColumns - Width(prompt)), ' ');
  out.append("\x1B[7m").append(prompt).append("\x1B[m");
  return out;
}

std::string PlainText(std::span<const Page> pages) {
  std::string out;
  for (const Page& page : pages) {
    if (!out.empty()) out += '\n';
    out.append(page.heading).append("\n").append(Rule()).append("\n");
    for (std::string_view line : page.lines) out.append(line).append("\n");
  }
  return out;
}

std::size_t ShowPages(std::span<const Page> pages, const std::function<Request()>& read,
                      const std::function<void(std::string_view)>& write) {
  std::size_t shown = 0;
  while (shown < pages.size()) {
    write(TerminalPage(pages, shown));
    ++shown;
    if (read() != Request::kNext) break;
  }
  return shown;
}

}  // namespace help
