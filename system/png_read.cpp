// Reading a PNG back, through libpng: for tests and tools, apart from the writer so that the
// program itself does not link libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/image/palette.h"
#include "system/png_file.h"

namespace sys {

using display::Failure;
using display::IndexedImage;
using display::kPalette;
using display::NearestPaletteColour;
using display::Result;
using display::Rgb;

namespace {

// The unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose,
// while every return of ReadPng after a successful one closes the file.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Failure CannotRead(const std::string& path, const std::string& reason) {
  return {"no se puede leer la imagen " + path + ": " + reason};
}

}  // namespace

Result<IndexedImage> ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rbe"));
  if (!file) return CannotRead(path, SystemReason(errno));
  // libpng wants this zeroed and its version set before the first call; it frees its own state
  // when a read fails or finishes.
  png_image reader;
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&reader, file.get())) {
    return CannotRead(path, "no es un archivo PNG");
  }
  // Set after the header is read and before PNG_IMAGE_SIZE, which multiplies by the format's
  // channels: 320 x 200 gives 192000 bytes.
  reader.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
  // Stride 0 means rows packed without padding, as the 3 * i below needs. With no background
  // given, transparent pixels blend onto the buffer's zeros, black.
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
    return CannotRead(path, "el archivo PNG est\u00e1 da\u00f1ado o incompleto");
  }
  IndexedImage image;
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const std::uint8_t index = NearestPaletteColour(colour);
    // The nearest colour always exists, so only this comparison rejects inexact ones.
    if (kPalette[index] != colour) {
      // At width 320, i = 645 is reported as (5, 2), counted from 0.
      const std::size_t x = i % static_cast<std::size_t>(image.width);
      const std::size_t y = i / static_cast<std::size_t>(image.width);
      return CannotRead(path, "el p\u00edxel (" + std::to_string(x) + ", " + std::to_string(y) +
                                  ") no es de la paleta de 16 colores");
    }
    image.pixels[i] = index;
  }
  return image;
}

}  // namespace sys
