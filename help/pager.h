#pragma once

// Showing the help pages: one screen at a time on a terminal, fitted to its size, all at once
// anywhere else.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_pages.h"

namespace help {

// What the reader asks for at a page.
enum class Request {
  kNext,        // any other key: the next page, or the end after the last one
  kPrevious,    // PgUp: the screen before, which is the page before where a page is one screen
  kLeave,       // Esc, q or Q (and Ctrl+C, since the terminal's signals are off)
  kEndOfInput,  // nobody is there to press a key: the input ended
  kResized,     // the terminal has another size: the same place is shown again to fit it
};

// The length of the first key in `bytes` (not empty): an escape sequence of a cursor or function
// key, Esc and one character (Alt with that key), a UTF-8 character, or one byte. An Esc followed
// by another Esc, or by nothing, is Esc alone.
std::size_t KeyLength(std::string_view bytes);

Request Classify(std::string_view key);

// The prompt of the last row under page `index` of `count` at the pages' own width of 80 columns,
// without the spaces that fill the row: what a screen of the pages' own size shows.
std::string Prompt(std::size_t index, std::size_t count);

// A terminal's size in character cells. The pages are written for 80 x 25, the size of the
// simulator's own text screen, and look the same on any larger terminal.
struct TerminalSize {
  int columns = kColumns;
  int rows = kPageRows + 1;
  bool operator==(const TerminalSize&) const = default;
};

// The smallest terminal the pages are fitted to: a heading, its rule, two lines and the prompt,
// and room on a row for the longest word with its indentation. A smaller one shows only a line
// that says so.
inline constexpr TerminalSize kSmallestTerminal = {32, 5};

// A page's rows on a terminal `columns` wide (at most kColumns are used): the heading, the rule
// under it and the lines. On a terminal narrower than the pages, lines that go on with one another
// (a line that runs nearly to the pages' edge and the next, which starts under its text) are
// joined, and a line longer than the width is broken at a blank (a wide gap of a table before a
// single blank) and goes on on the next row under the start of its text (after the key or label
// of a two-column line, else after its indentation); a word longer than a row is cut. UTF-8, no
// escape sequences; no row is wider than the width.
std::vector<std::string> PageRows(const Page& page, int columns);

// One screen of the help on a terminal of a given size: rows of a page, as PageRows has them.
struct Screenful {
  std::size_t page;
  std::size_t first_row;
  std::size_t end_row;  // the row after the last one shown
};

// The screens the help takes at this size, in reading order: each page on as many screens as its
// rows need, all rows but the last of the terminal holding page rows (24 at most), the last the
// prompt. A page that goes on on another screen breaks between paragraphs where it can. At
// 80 x 25 and larger, one screen a page. Empty when the terminal is smaller than
// kSmallestTerminal.
std::vector<Screenful> Screens(std::span<const Page> pages, TerminalSize size);

// Screen `index` of Screens(pages, size) as a terminal shows it: the screen cleared, the heading
// in bold and a rule under it, the lines, and on the terminal's last row (row 25 at most) the
// prompt in reverse video, as long as the width allows. UTF-8 with ANSI escape sequences; no row
// reaches past the terminal's width and nothing scrolls.
std::string TerminalPage(std::span<const Page> pages, std::size_t index, TerminalSize size = {});

// What a terminal smaller than kSmallestTerminal shows: the screen cleared and a line that says
// so, broken into as many rows of the width as it needs and has.
std::string TooSmallPage(TerminalSize size);

// All pages as plain UTF-8 text, for a file or a pipe: no prompts and no escape sequences.
std::string PlainText(std::span<const Page> pages);

// Writes the help one screen at a time, reading a request after each, until the reader leaves, the
// input ends or the last screen has been read; kPrevious goes back a screen, and on the first one
// writes nothing and reads the next request. `size` tells the terminal's size, asked at the
// start and after each kResized (none: 80 x 25), after which the page shown is shown again from
// its start. Returns the number of screens written.
std::size_t ShowPages(std::span<const Page> pages, const std::function<Request()>& read,
                      const std::function<void(std::string_view)>& write,
                      const std::function<TerminalSize()>& size = {});

}  // namespace help
