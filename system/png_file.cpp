#include "system/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "display/image/palette.h"

namespace display {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Why a file could not be opened, written or closed, in Spanish: the reasons a picture file
// meets in practice; any other by its number and the system's own words.
std::string Reason(int error) {
  switch (error) {
    case ENOENT:
      return "no existe ese archivo o carpeta";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se ha superado la cuota de disco";
    case EROFS:
      return "el sistema de archivos es de solo lectura";
    case EISDIR:
      return "es una carpeta";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case EIO:
      return "error de entrada/salida";
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case ENOMEM:
      return "no hay memoria suficiente";
    default:
      return "error " + std::to_string(error) + " del sistema (" + std::strerror(error) + ")";
  }
}

Failure CannotWrite(const std::string& path, const std::string& reason) {
  return {"no se puede escribir la imagen " + path + ": " + reason};
}

Failure CannotRead(const std::string& path, const std::string& reason) {
  return {"no se puede leer la imagen " + path + ": " + reason};
}

// libpng's own handlers print English to the standard error; these say nothing, and a failure
// returns to the setjmp in WritePng, whose message names the file.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

Status WritePng(const std::string& path, const IndexedImage& image) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return CannotWrite(path, Reason(errno));
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return CannotWrite(path, "no hay memoria para el codificador PNG");
  }
  std::vector<std::uint8_t> rgb = ToRgb(image);
  // A failed write of the file sets errno before libpng gives up; its other failures do not.
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    const int error = errno;
    png_destroy_write_struct(&png, &info);
    return CannotWrite(path, error != 0 ? Reason(error) : "el codificador PNG no la acepta");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // What is still buffered reaches the file only now, and may not fit.
  if (std::fflush(file.get()) != 0) return CannotWrite(path, Reason(errno));
  if (std::fclose(file.release()) != 0) return CannotWrite(path, Reason(errno));
  return Done{};
}

Result<IndexedImage> ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return CannotRead(path, Reason(errno));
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
