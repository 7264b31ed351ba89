#pragma once

// Numeric pictures: the field that PrintFormatted prints for a value.

#include <optional>
#include <string>
#include <string_view>

namespace display {

// The field of a value through a picture of I digit positions "#", optionally followed by "."
// and D more (at least one position in all). The value is rounded to D decimals on its exact
// binary value, exact halves away from zero; a negative value's "-" takes one integer position.
// The field is exactly as wide as the picture, integer digits right-aligned, a lone "0" for a zero
// integer part when a position is left for it; when the integer digits do not fit it is "%" and
// the number written in full. Infinities and NaN, which have no digits, come out as "%INF",
// "%-INF" and "%NAN". Empty for a picture of any other shape.
std::optional<std::string> FormatNumber(std::string_view picture, float value);

}  // namespace display
