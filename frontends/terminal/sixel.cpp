#include "frontends/terminal/sixel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "display/image/palette.h"

namespace frontends {

using display::IndexedImage;
using display::kPalette;

namespace {

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Appends `count` copies of one sixel character, run-length encoded where that is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// The start of the picture: the sixel introducer, its raster attributes and the colour registers.
void AppendHeader(std::string& out, int width, int height) {
  // P2 = 1: pixels no colour is given for keep what the terminal shows. Raster attributes: square
  // pixels and the exact size.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  // Colour registers in RGB percent, the only precision the format has: 170 is sent as 67 %.
  for (int c = 0; c < 16; ++c) {
    out += '#';
    AppendNumber(out, c);
    out += ";2";
    for (std::uint8_t v : {kPalette[c].r, kPalette[c].g, kPalette[c].b}) {
      out += ';';
      AppendNumber(out, (v * 100 + 127) / 255);
    }
  }
}

// Per colour, one bit per row of a band in each column.
using BandBits = std::vector<std::array<std::uint8_t, 16>>;

// Appends one colour's sixels of a band, from the band's start; trailing columns without the
// colour need not be sent.
void AppendColourOfBand(std::string& out, const BandBits& bits, int c) {
  out += '#';
  AppendNumber(out, c);
  int end = static_cast<int>(bits.size());
  while (end > 0 && bits[end - 1][c] == 0) --end;
  for (int x = 0; x < end;) {
    int run = 1;
    while (x + run < end && bits[x + run][c] == bits[x][c]) ++run;
    AppendRun(out, static_cast<char>('?' + bits[x][c]), run);
    x += run;
  }
}

// Appends the band of up to six rows from row `band`, stopping before row `bottom`: each colour
// present in it in turn. `bits` is the space for the band's bits, one entry per column.
void AppendBand(std::string& out, const IndexedImage& image, int band, int bottom, BandBits& bits) {
  const int width = image.width;
  for (auto& column : bits) column.fill(0);
  std::array<bool, 16> present{};
  for (int k = 0; k < 6 && band + k < bottom; ++k) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(band + k) * width;
    for (int x = 0; x < width; ++x) {
      const int c = row[x] & 15;
      bits[x][c] |= static_cast<std::uint8_t>(1 << k);
      present[c] = true;
    }
  }
  bool first_colour = true;
  for (int c = 0; c < 16; ++c) {
    if (!present[c]) continue;
    if (!first_colour) out += '$';  // back to the band's start for the next colour
    first_colour = false;
    AppendColourOfBand(out, bits, c);
  }
}

}  // namespace

std::string EncodeSixel(const IndexedImage& image, int top, int bottom) {
  assert(0 <= top && top < bottom && bottom <= image.height);
  std::string out;
  AppendHeader(out, image.width, bottom - top);
  BandBits bits(static_cast<std::size_t>(image.width));
  for (int band = top; band < bottom; band += 6) {
    AppendBand(out, image, band, bottom, bits);
    if (band + 6 < bottom) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::vector<RowRange> ChangedSixelRows(const IndexedImage& shown, const IndexedImage& picture,
                                       int cell_height) {
  if (shown.width != picture.width || shown.height != picture.height || cell_height <= 0) {
    return {{0, picture.height}};
  }
  const auto changed = [&](int top) {
    const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(top) * picture.width;
    const std::ptrdiff_t end =
        std::min(begin + static_cast<std::ptrdiff_t>(cell_height) * picture.width,
                 std::ssize(picture.pixels));
    return !std::equal(picture.pixels.begin() + begin, picture.pixels.begin() + end,
                       shown.pixels.begin() + begin);
  };
  std::vector<RowRange> ranges;
  for (int top = 0; top < picture.height;) {
    if (!changed(top)) {
      top += cell_height;
      continue;
    }
    int end = top + cell_height;
    while (end < picture.height && changed(end)) end += cell_height;
    end = std::min(end, picture.height);
    // The rows the sixel bands run on over are the same on the terminal already.
    ranges.push_back({top, std::min(top + (end - top + 5) / 6 * 6, picture.height)});
    top = end;
  }
  return ranges;
}

}  // namespace frontends
