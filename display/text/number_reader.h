#pragma once

// The numeric value of a typed line, as InputNumber reads it.

#include <string_view>

namespace display {

// The longest prefix of the line that reads as a number, after leading blanks, tabs and line
// feeds: an optional sign, digits with at most one ".", then optionally "E", "e", "D" or "d" with
// an optional sign and digits. Converted to the nearest float; a magnitude beyond the float range
// gives an infinity of its sign, one too small for the smallest subnormal gives a zero of its sign.
// No number at all gives 0.
float ReadNumber(std::string_view line);

}  // namespace display
