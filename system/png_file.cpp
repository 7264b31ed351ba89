#include "system/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/image/palette.h"

namespace display {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Failure CannotRead(const std::string& path, const std::string& reason) {
  return {"no se puede leer la imagen " + path + ": " + reason};
}

// libpng's own handlers print English to the standard error; these say nothing, and a failure
// returns to the setjmp in WritePng, whose message names the file.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

constexpr std::size_t kWriteChunk = std::size_t{64} << 10;

// Where libpng's bytes go: gathered, then written to the file a chunk at a time. The first
// failure is kept for the message.
struct PngSink {
  OutputFile& file;
  std::string pending;
  std::optional<Failure> failure;

  bool Flush() {
    if (failure) return false;
    if (const Status written = file.Write(pending); !written) failure = written.failure();
    pending.clear();
    return !failure;
  }
  bool Append(const png_bytep data, png_size_t length) {
    pending.append(reinterpret_cast<const char*>(data), length);
    return pending.size() < kWriteChunk || Flush();
  }
};

// Called by libpng; a failure goes back to WritePng's setjmp with nothing left to destroy here.
void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  if (!static_cast<PngSink*>(png_get_io_ptr(png))->Append(data, length)) png_error(png, "write");
}
void FlushSink(png_structp) {}

// libpng's part of the writing, on its own so that a failure jumps back here with nothing to
// destroy on the way: the state is all the caller's. `row` holds a row of the picture as written,
// each pixel `scale` times, in RGB.
bool Encode(png_structp png, png_infop info, const IndexedImage& image, int scale,
            std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = image.width * scale;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(image.height * scale), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb colour = kPalette[image.at(x / scale, y) & 15];
      row[3 * x] = colour.r;
      row[3 * x + 1] = colour.g;
      row[3 * x + 2] = colour.b;
    }
    for (int i = 0; i < scale; ++i) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Status WritePng(OutputFile& file, const IndexedImage& image, int scale) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Failure{"no se puede escribir la imagen " + file.path() +
                   ": no hay memoria para el codificador PNG"};
  }
  PngSink sink{file, {}, std::nullopt};
  std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(image.width, 0)) * scale * 3);
  png_set_write_fn(png, &sink, WriteToSink, FlushSink);
  const bool encoded = Encode(png, info, image, scale, row.data());
  png_destroy_write_struct(&png, &info);
  // What is still gathered reaches the file only now, and may not fit.
  if (encoded && sink.Flush()) return Done{};
  if (sink.failure) return *sink.failure;
  return Failure{"no se puede escribir la imagen " + file.path() +
                 ": el codificador PNG no la acepta"};
}

Status WritePng(const std::string& path, const IndexedImage& image, int scale) {
  Result<OutputFile> file = OutputFile::Create(path, "la imagen");
  if (!file) return file.failure();
  if (Status written = WritePng(*file, image, scale); !written) return written;
  if (Status committed = file->Commit(); !committed) return committed;
  return file->Close();
}

Result<std::string> WriteNewPng(const std::function<std::string(int)>& name,
                                const IndexedImage& image) {
  Result<OutputFile> file = OutputFile::Create(name(1), "la imagen");
  if (!file) return file.failure();
  if (const Status written = WritePng(*file, image); !written) return written.failure();
  // Enough names for pictures taken faster than anyone presses a key.
  constexpr int kNames = 1000;
  for (int n = 1; n <= kNames; ++n) {
    const Result<bool> named = file->CommitAsNew(name(n));
    if (!named) return named.failure();
    if (*named) break;
    if (n == kNames) {
      return Failure{"no se puede escribir la imagen " + name(1) + ": hay ya " +
                     std::to_string(kNames) + " con ese nombre"};
    }
  }
  if (const Status closed = file->Close(); !closed) return closed.failure();
  return file->path();
}

Result<IndexedImage> ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rbe"));
  if (!file) return CannotRead(path, SystemReason(errno));
  png_image reader;
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&reader, file.get())) {
    return CannotRead(path, "no es un archivo PNG");
  }
  reader.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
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
    if (kPalette[index] != colour) {
      const std::size_t x = i % static_cast<std::size_t>(image.width);
      const std::size_t y = i / static_cast<std::size_t>(image.width);
      return CannotRead(path, "el p\u00edxel (" + std::to_string(x) + ", " + std::to_string(y) +
                                  ") no es de la paleta de 16 colores");
    }
    image.pixels[i] = index;
  }
  return image;
}

}  // namespace display
