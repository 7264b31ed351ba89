#include "help/pager.h"

#include <algorithm>

namespace help {

namespace {

constexpr char kEsc = '\x1B';
constexpr char kCtrlC = '\x03';
// What every terminal of the kind the pages are shown on sends for PgUp.
constexpr std::string_view kPageUp = "\x1B[5~";

// The number of characters of a UTF-8 text: the bytes that do not continue a character.
int Width(std::string_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The byte where the character `characters` characters into a UTF-8 text starts, or its size.
std::size_t ByteOf(std::string_view text, int characters) {
  std::size_t at = 0;
  for (int n = 0; at < text.size(); ++at) {
    if ((text[at] & 0xC0) != 0x80 && n++ == characters) break;
  }
  return at;
}

// The text cut to at most `columns` characters.
std::string_view Cut(std::string_view text, int columns) {
  return text.substr(0, ByteOf(text, columns));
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

// A row of the box-drawing line that underlines each heading.
std::string Rule(int columns) {
  std::string rule;
  for (int i = 0; i < columns; ++i) rule += "─";
  return rule;
}

// The width the pages take on a terminal of this many columns.
int PageWidth(int columns) { return std::clamp(columns, 1, kColumns); }

// The column where a line's text starts: after the key or label of a two-column line (a first
// word and a gap of two blanks or more), else after its indentation.
int TextColumn(std::string_view line) {
  const std::size_t text = line.find_first_not_of(' ');
  if (text == std::string_view::npos) return 0;
  const std::size_t word_end = line.find(' ', text);
  if (word_end != std::string_view::npos && line.substr(word_end).starts_with("  ")) {
    const std::size_t column_text = line.find_first_not_of(' ', word_end);
    if (column_text != std::string_view::npos) return Width(line.substr(0, column_text));
  }
  return static_cast<int>(text);
}

// Where a line's text goes on when it is broken on a terminal this wide: under the start of its
// text, but never so far that a row has too little room left.
int HangingIndent(std::string_view line, int columns) {
  constexpr int kLeastRoom = 16;
  int indent = TextColumn(line);
  if (columns - indent < kLeastRoom) {
    indent = std::min(static_cast<int>(line.find_first_not_of(' ')), 2);
  }
  return std::clamp(indent, 0, std::max(columns - kLeastRoom, 0));
}

// Whether `next` goes on with the text of `previous` (whose text starts at `column`), so that the
// two read as one when they are broken anew: `previous` runs nearly to the page's edge, which is
// why it was broken there, and `next` starts under its text and is no two-column line of its own.
bool GoesOn(std::string_view previous, std::string_view next, int column) {
  if (Width(previous) < kColumns - 16) return false;  // ended short: a line end of its own
  const std::size_t text = next.find_first_not_of(' ');
  return text != std::string_view::npos && static_cast<int>(text) == column &&
         TextColumn(next) == column;
}

// Whether a row may end at the blank at `at`: not within a number and its unit or an equation.
bool GoodBreak(std::string_view line, std::size_t at) {
  const bool after_number = at > 0 && line[at - 1] >= '0' && line[at - 1] <= '9';
  const bool before_sign = at + 1 < line.size() && line[at + 1] == '=';
  return !after_number && !before_sign;
}

// Where a row of `line` that may hold its bytes up to `limit` ends, at `lowest` or later: at the
// last wide gap, so that a table's cells stay whole; else at the last blank that GoodBreak allows;
// else at the last blank; else, in a word longer than the row, at the limit.
std::size_t Break(std::string_view line, std::size_t lowest, std::size_t limit) {
  std::size_t good = std::string_view::npos, any = std::string_view::npos;
  for (std::size_t at = limit; at >= lowest && at > 0; --at) {
    if (line[at] != ' ') continue;
    if (line[at - 1] == ' ') {
      std::size_t gap = at - 1;
      while (gap > 0 && line[gap - 1] == ' ') --gap;
      if (gap >= lowest) return gap;
      break;
    }
    if (any == std::string_view::npos) any = at;
    if (good == std::string_view::npos && GoodBreak(line, at)) good = at;
  }
  if (good != std::string_view::npos) return good;
  return any != std::string_view::npos ? any : limit;
}

// Breaks a line into rows of at most `columns` characters, appended to `rows`.
void Reflow(std::string_view line, int columns, std::vector<std::string>& rows) {
  if (Width(line) <= columns) {
    rows.emplace_back(line);
    return;
  }
  const int hang = HangingIndent(line, columns);
  std::string indent;  // none on the first row, which keeps the line's own
  // The first row keeps its key or label and some of the text after it.
  std::size_t lowest = ByteOf(line, hang) + 1;
  for (;;) {
    const int room = columns - static_cast<int>(indent.size());
    if (Width(line) <= room) {
      rows.push_back(indent + std::string(line));
      return;
    }
    const std::size_t cut = Break(line, lowest, ByteOf(line, room));
    std::string_view row = line.substr(0, cut);
    while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
    rows.push_back(indent + std::string(row));
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) return;
    indent.assign(static_cast<std::size_t>(hang), ' ');
    lowest = 1;
  }
}

struct PageLayout {
  std::vector<std::string> rows;
  std::size_t heading_rows = 0;
};

PageLayout LayOut(const Page& page, int columns) {
  const int width = PageWidth(columns);
  PageLayout layout;
  Reflow(page.heading, width, layout.rows);
  layout.heading_rows = layout.rows.size();
  layout.rows.push_back(Rule(width));
  // Narrower than the pages, the lines that go on with one another are joined before they are
  // broken anew, so that a paragraph reads on rather than in stubs.
  const std::vector<std::string_view>& lines = page.lines;
  for (std::size_t i = 0; i < lines.size();) {
    std::string joined(lines[i]);
    const int column = TextColumn(lines[i]);
    std::size_t next = i + 1;
    while (width < kColumns && next < lines.size() &&
           GoesOn(lines[next - 1], lines[next], column)) {
      // A table's cells stay apart by a wide gap, words by a blank.
      const bool table = joined.find("  ", static_cast<std::size_t>(column)) != std::string::npos;
      joined.append(table ? "  " : " ")
          .append(lines[next].substr(static_cast<std::size_t>(column)));
      ++next;
    }
    Reflow(joined, width, layout.rows);
    i = next;
  }
  return layout;
}

bool TooSmall(TerminalSize size) {
  return size.columns < kSmallestTerminal.columns || size.rows < kSmallestTerminal.rows;
}

// The rows of a screen that hold page rows: all but the prompt's, 24 at most.
int ScreenRows(TerminalSize size) { return std::min(size.rows - 1, kPageRows); }

// The prompt of a screen, shortened to the width as far as needed: where the reader is, what a key
// does, how to leave.
std::string Prompt(std::size_t page, std::size_t pages, bool more_of_page, bool last, int width) {
  const std::string number = std::to_string(page + 1), count = std::to_string(pages);
  std::string where = " Página " + number + " de " + count;
  if (more_of_page) where += " (sigue)";
  std::vector<std::string> forms;
  if (last) {
    forms = {where + " · Fin de la ayuda · Cualquier tecla: salir", where + " · Fin",
             " " + number + "/" + count + " · Fin"};
  } else {
    const std::string next =
        more_of_page ? "Cualquier tecla: seguir" : "Cualquier tecla: página siguiente";
    forms = {where + " · " + next + " · Esc o Q: salir", where + " · Esc o Q: salir",
             " " + number + "/" + count + (more_of_page ? "+" : "") + " · Esc: salir"};
  }
  for (const std::string& form : forms) {
    if (Width(form) <= width) return form;
  }
  return std::string(Cut(forms.back(), width));
}

}  // namespace

std::string Prompt(std::size_t index, std::size_t count) {
  return Prompt(index, count, false, index + 1 == count, kColumns);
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
  if (key == kPageUp) return Request::kPrevious;
  return Request::kNext;
}

std::vector<std::string> PageRows(const Page& page, int columns) {
  return LayOut(page, columns).rows;
}

std::vector<Screenful> Screens(std::span<const Page> pages, TerminalSize size) {
  std::vector<Screenful> screens;
  if (TooSmall(size)) return screens;
  const auto per_screen = static_cast<std::size_t>(ScreenRows(size));
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const std::vector<std::string> rows = LayOut(pages[page], size.columns).rows;
    for (std::size_t first = 0; first < rows.size();) {
      std::size_t end = std::min(rows.size(), first + per_screen);
      // A page that goes on on the next screen breaks between paragraphs where one ends in the
      // lower half of the screen, and the blank row between them is left out.
      if (end < rows.size()) {
        for (std::size_t blank = end; blank > first + per_screen / 2; --blank) {
          if (rows[blank].empty()) {
            end = blank;
            break;
          }
        }
      }
      screens.push_back({page, first, end});
      first = end;
      while (first < rows.size() && first > 0 && rows[first].empty()) ++first;
    }
  }
  return screens;
}

std::string TerminalPage(std::span<const Page> pages, std::size_t index, TerminalSize size) {
  const std::vector<Screenful> screens = Screens(pages, size);
  if (index >= screens.size()) return TooSmallPage(size);
  const Screenful screen = screens[index];
  const int width = PageWidth(size.columns);
  const PageLayout layout = LayOut(pages[screen.page], size.columns);
  // Home and clear; line ends as carriage return and line feed, whatever the terminal's own
  // translation of them.
  std::string out = "\x1B[H\x1B[2J";
  for (std::size_t row = screen.first_row; row < screen.end_row; ++row) {
    if (row < layout.heading_rows) {
      out.append("\x1B[1m").append(layout.rows[row]).append("\x1B[m");
    } else {
      out.append(layout.rows[row]);
    }
    out.append("\r\n");
  }
  const auto per_screen = static_cast<std::size_t>(ScreenRows(size));
  for (std::size_t row = screen.end_row - screen.first_row; row < per_screen; ++row) out += "\r\n";
  // The prompt fills the last row to the width, which, at the terminal's last column, leaves the
  // cursor there without scrolling.
  const bool last = index + 1 == screens.size();
  const bool more_of_page = !last && screens[index + 1].page == screen.page;
  std::string prompt = Prompt(screen.page, pages.size(), more_of_page, last, width);
  prompt.append(std::max(0, width - Width(prompt)), ' ');
  out.append("\x1B[7m").append(prompt).append("\x1B[m");
  return out;
}

std::string TooSmallPage(TerminalSize size) {
  std::vector<std::string> rows;
  Reflow("Terminal demasiado pequeño para la ayuda (mínimo " +
             std::to_string(kSmallestTerminal.columns) + " x " +
             std::to_string(kSmallestTerminal.rows) + "): agrándelo o pulse Esc",
         std::max(size.columns, 1), rows);
  std::string out = "\x1B[H\x1B[2J";
  const std::size_t shown = std::min(rows.size(), static_cast<std::size_t>(std::max(size.rows, 1)));
  for (std::size_t row = 0; row < shown; ++row) {
    if (row > 0) out += "\r\n";
    out += rows[row];
  }
  return out;
}

std::string PlainText(std::span<const Page> pages) {
  std::string out;
  for (const Page& page : pages) {
    if (!out.empty()) out += '\n';
    out.append(page.heading).append("\n").append(Rule(kColumns)).append("\n");
    for (std::string_view line : page.lines) out.append(line).append("\n");
  }
  return out;
}

std::size_t ShowPages(std::span<const Page> pages, const std::function<Request()>& read,
                      const std::function<void(std::string_view)>& write,
                      const std::function<TerminalSize()>& size) {
  const auto terminal = [&] { return size ? size() : TerminalSize{}; };
  TerminalSize now = terminal();
  std::vector<Screenful> screens = Screens(pages, now);
  std::size_t index = 0;
  std::size_t page = 0;  // the page shown, kept while the terminal is too small
  std::size_t written = 0;
  bool show = true;
  for (;;) {
    if (show) {
      write(screens.empty() ? TooSmallPage(now) : TerminalPage(pages, index, now));
      ++written;
    }
    show = true;
    const Request request = read();
    if (request == Request::kLeave || request == Request::kEndOfInput) break;
    if (request == Request::kResized) {
      now = terminal();
      screens = Screens(pages, now);
      index = 0;
      while (index + 1 < screens.size() && screens[index].page < page) ++index;
      continue;
    }
    if (screens.empty()) continue;  // nothing to turn: the reader may make the terminal larger
    if (request == Request::kPrevious) {
      // On the first screen the screen stays as it is: there is nothing to draw anew.
      show = index > 0;
      if (!show) continue;
      --index;
    } else if (++index == screens.size()) {
      break;
    }
    page = screens[index].page;
  }
  return written;
}

}  // namespace help
