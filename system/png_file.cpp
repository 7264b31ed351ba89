#include "system/png_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/image/palette.h"

namespace sys {

using display::Failure;
using display::IndexedImage;
using display::kPalette;
using display::Result;
using display::Rgb;
using display::Status;

namespace {

// libdeflate's level for the rows: the one whose file of the first screen stays within 5 KB,
// while taking about 1 ms (bench/png_bench.cpp measures every level of libdeflate and of zlib).
// Measured there: level 6 5256 bytes in 0.80 ms, 7 4980 in 1.16 ms, 8 4576 in 2.8 ms; zlib's
// level 6 (libpng's default) 5096 in 1.4 ms, its level 7 4792 in 1.7 ms.
constexpr int kCompressionLevel = 7;

// The largest width, height and chunk length a PNG may have.
constexpr std::int64_t kPngLimit = std::numeric_limits<std::int32_t>::max();

constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Appends a chunk: its length, its type, its data and the CRC of type and data.
void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png += type;
  png += data;
  AppendBigEndian(png, libdeflate_crc32(0, png.data() + start, png.size() - start));
}

Failure CannotWrite(const std::string& path, const std::string& reason) {
  return {"no se puede escribir la imagen " + path + ": " + reason};
}

// Packs a row of `width` palette indices, each `scale` times, two a byte, the left one in the high
// half; an odd count's last byte has its low half 0. Returns the end of what it wrote.
std::uint8_t* PackRow(const std::uint8_t* pixels, int width, int scale, std::uint8_t* out) {
  if (scale == 1) {
    int x = 0;
    for (; x + 1 < width; x += 2) {
      *out++ = static_cast<std::uint8_t>((pixels[x] & 15) << 4 | (pixels[x + 1] & 15));
    }
    if (x < width) *out++ = static_cast<std::uint8_t>((pixels[x] & 15) << 4);
    return out;
  }
  bool high = true;
  for (int x = 0; x < width; ++x) {
    const std::uint8_t index = pixels[x] & 15;
    for (int i = 0; i < scale; ++i, high = !high) {
      if (high) {
        *out = static_cast<std::uint8_t>(index << 4);
      } else {
        *out++ |= index;
      }
    }
  }
  return high ? out : out + 1;
}

}  // namespace

std::vector<std::uint8_t> PngRows(const IndexedImage& image, int scale) {
  const std::size_t width = static_cast<std::size_t>(image.width) * scale;
  const std::size_t stride = 1 + (width + 1) / 2;
  std::vector<std::uint8_t> rows(stride * image.height * scale);
  std::uint8_t* out = rows.data();
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* const row = out;
    *out++ = 0;  // filter: none
    out =
        PackRow(&image.pixels[static_cast<std::size_t>(y) * image.width], image.width, scale, out);
    // The same row again for the picture's other rows of this one.
    for (int i = 1; i < scale; ++i) out = std::copy(row, row + stride, out);
  }
  return rows;
}

Result<std::string> EncodePng(const IndexedImage& image, int scale, const std::string& path) {
  const std::int64_t width = std::int64_t{image.width} * scale;
  const std::int64_t height = std::int64_t{image.height} * scale;
  if (scale < 1 || width <= 0 || height <= 0 || width > kPngLimit || height > kPngLimit ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return CannotWrite(path, "el codificador PNG no la acepta");
  }
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kCompressionLevel));
  if (!compressor) return CannotWrite(path, "no hay memoria para el codificador PNG");
  const std::vector<std::uint8_t> rows = PngRows(image, scale);
  // Room for the worst case, of which only the pages written to are ever touched.
  const std::size_t room = libdeflate_zlib_compress_bound(compressor.get(), rows.size());
  const std::unique_ptr<char[]> compressed(new char[room]);
  const std::size_t compressed_size =
      libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), compressed.get(), room);
  if (compressed_size == 0 || static_cast<std::int64_t>(compressed_size) > kPngLimit) {
    return CannotWrite(path, "el codificador PNG no la acepta");
  }

  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  // Bit depth 4, colour type 3 (palette), compression 0, filter method 0, no interlace.
  header += std::string_view("\x04\x03\x00\x00\x00", 5);
  std::string palette;
  for (const Rgb& colour : kPalette) {
    palette += static_cast<char>(colour.r);
    palette += static_cast<char>(colour.g);
    palette += static_cast<char>(colour.b);
  }
  std::string png(kSignature);
  png.reserve(png.size() + compressed_size + 128);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "PLTE", palette);
  AppendChunk(png, "IDAT", {compressed.get(), compressed_size});
  AppendChunk(png, "IEND", {});
  return png;
}

Status WritePng(OutputFile& file, const IndexedImage& image, int scale) {
  OSC_ASSIGN_OR_RETURN(const std::string png, EncodePng(image, scale, file.path()));
  return file.Write(png);
}

Status WritePng(const std::string& path, const IndexedImage& image, int scale) {
  OSC_ASSIGN_OR_RETURN(OutputFile file, OutputFile::Create(path, "la imagen"));
  OSC_TRY(WritePng(file, image, scale));
  OSC_TRY(file.Commit());
  return file.Close();
}

Result<std::string> WriteNewPng(const std::function<std::string(int)>& name,
                                const IndexedImage& image) {
  OSC_ASSIGN_OR_RETURN(OutputFile file, OutputFile::Create(name(1), "la imagen"));
  OSC_TRY(WritePng(file, image));
  // Enough names for pictures taken faster than anyone presses a key.
  constexpr int kNames = 1000;
  for (int n = 1; n <= kNames; ++n) {
    OSC_ASSIGN_OR_RETURN(const bool named, file.CommitAsNew(name(n)));
    if (named) break;
    if (n == kNames) {
      return Failure{"no se puede escribir la imagen " + name(1) + ": hay ya " +
                     std::to_string(kNames) + " con ese nombre"};
    }
  }
  OSC_TRY(file.Close());
  return file.path();
}

}  // namespace sys
