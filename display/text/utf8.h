#pragma once

// UTF-8, the encoding of everything the program reads and writes as text outside its screens.

#include <cstddef>
#include <string>
#include <string_view>

namespace display {

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

// One character decoded from UTF-8: its code point and its length in bytes, or a length of 0 when
// the bytes are not well-formed UTF-8 (a stray continuation byte, a truncated sequence, an overlong
// form, a surrogate or a value beyond U+10FFFF).
struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// Decodes the character that starts at byte `at` of `text` (at < text.size()).
Utf8Character DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace display
