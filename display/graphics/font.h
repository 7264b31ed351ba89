#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace display {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The 256 glyphs of the standard 8 x 16 code page 437 font, compiled in by the build from the
// console font; row bytes with the most significant bit leftmost.
extern const std::uint8_t kFontGlyphs[256][16];

// The Unicode code point that each code page 437 byte is written out as.
extern const char32_t kCp437ToUnicode[256];

// Every Unicode code point the font knows, sorted, with its code page 437 byte.
struct UnicodeToCp437Entry {
  char32_t code_point;
  std::uint8_t byte;
};
extern const UnicodeToCp437Entry kUnicodeToCp437[];
extern const std::size_t kUnicodeToCp437Size;

std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

inline bool GlyphPixel(std::uint8_t character, int x, int y) {
  return (kFontGlyphs[character][y] >> (7 - x)) & 1;
}

}  // namespace display
