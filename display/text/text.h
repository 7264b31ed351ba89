#pragma once

// Character output at the text cursor, shared by the text services and number entry.

#include <cstdint>
#include <string_view>

namespace display {

// Writes one character at the text cursor and advances it. After column 80 of the bottom row the
// screen scrolls at once when `more_follows` (more characters of the same string come), else the
// cursor is parked there with the pending wrap set, so that the screen scrolls only when
// something more is written.
void PutCharacter(std::uint8_t character, bool more_follows);

// Writes a string character by character, without the fitting rule of PrintText.
void PutCharacters(std::string_view text);

// Paints the cell at the text cursor with a character in the text colour; the cursor stays.
void PaintCharacterCell(std::uint8_t character);

// Moves the text cursor back one cell: off the pending wrap to column 80, from column 1 to
// column 80 of the row above. At row 1, column 1 it stays.
void StepBack();

}  // namespace display
