#pragma once

#include <cstdint>
#include <string>

namespace app {

// Switches to text mode, types the thirteen lines of the closing notice and ends the program.
[[noreturn]] void ShowExitNotice();

// Types text one character at a time, character i at column + i, with a full block running one
// cell ahead of it, then blanks the block. Waits one delay after every character and one after
// the blank. The caller keeps column + length + 1 within the 80 columns.
void TypeLine(std::int16_t column, std::int16_t row, const std::string& text, std::int16_t colour);

}  // namespace app
