#pragma once

// Showing the help pages: one at a time on a terminal, all at once anywhere else.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "help/help_pages.h"

namespace help {

// What the reader asks for at a page.
enum class Request {
  kNext,        // any key: the next page, or the end after the last one
  kLeave,       // Esc, q or Q (and Ctrl+C, since the terminal's signals are off)
  kEndOfInput,  // nobody is there to press a key: the input ended
};

// The length of the first key in `bytes` (not empty): an escape sequence of a cursor or function
// key, Esc and one character (Alt with that key), a UTF-8 character, or one byte. An Esc followed
// by another Esc, or by nothing, is Esc alone.
std::size_t KeyLength(std::string_view bytes);

// What one key asks for.
Request Classify(std::string_view key);

// The prompt of row 25 under page `index` of `count`, without the spaces that fill the row.
std::string Prompt(std::size_t index, std::size_t count);

// A page as a terminal shows it: the screen cleared, the heading in bold and a rule under it, the
// lines, and the prompt in reverse video on row 25. UTF-8 with ANSI escape sequences.
std::string TerminalPage(std::span<const Page> pages, std::size_t index);

// All pages as plain UTF-8 text, for a file or a pipe: no prompts and no escape sequences.
std::string PlainText(std::span<const Page> pages);

// Writes the pages one at a time, reading a request after each, until the reader leaves, the input
// ends or the last page has been read. Returns the number of pages shown.
std::size_t ShowPages(std::span<const Page> pages, const std::function<Request()>& read,
                      const std::function<void(std::string_view)>& write);

}  // namespace help
