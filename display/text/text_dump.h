#pragma once

#include <string>

#include "display/screen.h"

namespace display {

// The text screen as UTF-8 lines: code page 437 mapped through the font's table (codes 0 and 32
// as blanks), trailing blanks trimmed, trailing blank rows dropped; with ANSI colours when asked,
// and then every cell of the rows kept, each with its foreground and its background (black too),
// so that the text looks on a terminal of any colour scheme as on the black screen. A row's blanks
// are written only up to `width` columns, so that on a narrower terminal they do not wrap into
// rows of their own.
std::string TextScreenAsUtf8(const TextScreen& text, bool ansi_colours,
                             int width = TextScreen::kColumns);

}  // namespace display
