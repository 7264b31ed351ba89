// Makes the program's icons from its own first screen: the simulated screen in its bezel,
// smoothed down to each icon size by area averaging.
//
//   make_icons FIRST_SCREEN.png OUTPUT_FOLDER SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/apps/osciloscopio.png for each size. Sizes above the bezel's
// width enlarge it the same way: each icon pixel takes the colour of the part it covers.
//
//   make_icons --colours FIRST_SCREEN.png
//
// prints the panel's colour and the bezel's as "#rrggbb #rrggbb": the web app's theme colour and
// background.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The part of the first screen the icon shows: the simulated screen in its black bezel, centred
// in the square icon with clear bars above and below.
constexpr int kBezelX = 110;
constexpr int kBezelY = 70;
constexpr int kBezelWidth = 421;
constexpr int kBezelHeight = 341;
constexpr int kMaxSize = 1024;

// Channels as numbers: three per pixel when read, four (with alpha) when made.
struct Picture {
  int width = 0, height = 0, channels = 3;
  std::vector<double> values;
  double& at(int x, int y, int c) {
    return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "make_icons: %s\n", message.c_str());
  return false;
}

bool Read(const char* path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path))
    return Fail(std::string(path) + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    return Fail(std::string(path) + ": " + image.message);
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.values.assign(bytes.begin(), bytes.end());
  return true;
}

bool Write(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> bytes(picture.values.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const double v = picture.values[i] + 0.5;
    bytes[i] = static_cast<png_byte>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    return Fail(path + ": " + image.message);
  }
  return true;
}

// The rectangle of source pixels at (x0, y0), w x h, averaged down into a square icon of
// size x size: the square of side max(w, h) centred on the rectangle is divided into the icon's
// pixels, and each takes the mean colour of the part of the rectangle it covers, with that part's
// share of its area as its opacity. Fractions of source pixels count by their share.
Picture Shrink(Picture& source, int x0, int y0, int w, int h, int size) {
  Picture out;
  out.width = out.height = size;
  out.channels = 4;
  out.values.assign(static_cast<std::size_t>(size) * size * 4, 0);
  const int side = std::max(w, h);
  const double step = static_cast<double>(side) / size;
  // Where the square starts, in the rectangle's own coordinates.
  const double left0 = (w - side) / 2.0, top0 = (h - side) / 2.0;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      const double top = top0 + oy * step, bottom = top + step;
      const double left = left0 + ox * step, right = left + step;
      double sum[3] = {0, 0, 0};
      double covered = 0;
      for (int sy = std::max(0, static_cast<int>(std::floor(top))); sy < bottom && sy < h; ++sy) {
        const double dy = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (int sx = std::max(0, static_cast<int>(std::floor(left))); sx < right && sx < w; ++sx) {
          const double weight = (std::min<double>(sx + 1, right) - std::max<double>(sx, left)) * dy;
          covered += weight;
          for (int c = 0; c < 3; ++c) sum[c] += weight * source.at(x0 + sx, y0 + sy, c);
        }
      }
      if (covered <= 0) continue;
      for (int c = 0; c < 3; ++c) out.at(ox, oy, c) = sum[c] / covered;
      out.at(ox, oy, 3) = 255 * covered / (step * step);
    }
  }
  return out;
}

bool ReadScreen(const char* path, Picture& screen) {
  if (!Read(path, screen)) return false;
  if (screen.width < kBezelX + kBezelWidth || screen.height < kBezelY + kBezelHeight) {
    return Fail(std::string(path) + " is not the graphics screen");
  }
  return true;
}

void PrintColour(Picture& screen, int x, int y) {
  std::printf("#%02x%02x%02x", static_cast<unsigned>(screen.at(x, y, 0)),
              static_cast<unsigned>(screen.at(x, y, 1)), static_cast<unsigned>(screen.at(x, y, 2)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--colours") {
    Picture screen;
    if (!ReadScreen(argv[2], screen)) return 1;
    // The panel just left of the bezel's outline, and the outline itself.
    PrintColour(screen, kBezelX - 1, kBezelY + kBezelHeight / 2);
    std::printf(" ");
    PrintColour(screen, kBezelX, kBezelY);
    std::printf("\n");
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: make_icons FIRST_SCREEN.png OUTPUT_FOLDER SIZE...\n"
                 "       make_icons --colours FIRST_SCREEN.png\n");
    return 2;
  }
  Picture screen;
  if (!ReadScreen(argv[1], screen)) return 1;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > kMaxSize) {
      Fail(std::string("bad icon size ") + argv[i]);
      return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[2]) /
                                         (std::to_string(size) + "x" + std::to_string(size)) /
                                         "apps";
    std::filesystem::create_directories(folder);
    Picture icon = Shrink(screen, kBezelX, kBezelY, kBezelWidth, kBezelHeight, size);
    if (!Write((folder / "osciloscopio.png").string(), icon)) return 1;
  }
  return 0;
}
