#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "display/screen.h"
#include "help/help_pages.h"

namespace frontends {

// Puts page `index` of the help on the text screen as the help program shows it on a terminal of
// 80 x 25: the heading in bold (bright white), the rule under it, the lines, and on row 25 the
// prompt in reverse video across the whole row; everything else blank, light grey on black.
// Characters the font lacks show as '?'.
void PutHelpPage(std::span<const help::Page> pages, std::size_t index, display::TextScreen& text);

// The help's pages as the page tells them: the help program's, with the lines that speak of the
// window told of the page instead, and on a touch screen (`touch`) the keys it has not told as
// the taps and buttons that stand for them. The same pages and lines as the program's, so that
// every page keeps its rows.
std::span<const help::Page> WebHelpPages(bool touch);

// Page `index` of the help as words for a screen reader: its heading, its lines that are not
// blank, and its prompt, one a line, each without the spaces that line it up on the screen.
std::string HelpPageInWords(std::span<const help::Page> pages, std::size_t index);

}  // namespace frontends
