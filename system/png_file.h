#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/image/picture.h"
#include "display/result.h"
#include "system/files.h"

namespace sys {

// The rows of a PNG of the picture as its compressed data holds them, each pixel a square of
// `scale` x `scale` pixels: per row the filter byte 0 (none), then the palette indices at 4 bits,
// two pixels a byte, the left one in the high half, an odd row's last low half 0. The benchmark
// compares compressors on them.
std::vector<std::uint8_t> PngRows(const display::IndexedImage& image, int scale);

// The picture as a palette PNG: colour type 3 at 4 bits a pixel, the 16 colours of the palette
// in PLTE (palette index = colour index), the rows of PngRows compressed by libdeflate. Its
// decoded RGB is the palette's colour of every pixel. A picture without pixels, or too large for
// a PNG, fails with "el codificador PNG no la acepta", naming `path`.
display::Result<std::string> EncodePng(const display::IndexedImage& image, int scale,
                                       const std::string& path);

// Writes the picture to `file` as EncodePng makes it, each pixel a square of `scale` x `scale`
// pixels; the file is still to be committed. A failure names the file and the reason.
display::Status WritePng(OutputFile& file, const display::IndexedImage& image, int scale = 1);

// Writes the picture as a PNG file of that name, which replaces an older one only once it is
// complete (see OutputFile). A failure names the file and the reason, in Spanish.
display::Status WritePng(const std::string& path, const display::IndexedImage& image,
                         int scale = 1);

// Writes the picture as a PNG file under the first of name(1), name(2), ... that no file has yet,
// all in one folder, never replacing one; the name it took.
display::Result<std::string> WriteNewPng(const std::function<std::string(int)>& name,
                                         const display::IndexedImage& image);

// Reads a PNG back into palette indices (any kind of PNG, through libpng, decoded to RGB); a
// pixel of another colour than the palette's fails. For tests and tools that compare pictures:
// it is defined in the library osc_png_reader, which the program itself does not link.
display::Result<display::IndexedImage> ReadPng(const std::string& path);

}  // namespace sys
