// Makes the program's icons from its own first screen: a square around the simulated screen,
// smoothed down to each icon size by area averaging.
//
//   make_icons FIRST_SCREEN.png OUTPUT_FOLDER SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/apps/osciloscopio.png for each size.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The square of the first screen the icon shows: the simulated screen within its border, with
// the panel above and below it.
constexpr int kCropX = 119;
constexpr int kCropY = 39;
constexpr int kCropSide = 403;

struct Picture {
  int width = 0, height = 0;
  std::vector<double> rgb;  // three channels per pixel
  double& at(int x, int y, int c) { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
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
  picture.rgb.assign(bytes.begin(), bytes.end());
  return true;
}

bool Write(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(picture.rgb.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const double v = picture.rgb[i] + 0.5;
    bytes[i] = static_cast<png_byte>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    return Fail(path + ": " + image.message);
  }
  return true;
}

// The square of `side` source pixels from (x0, y0) averaged down to size x size: each output
// pixel is the mean of the source area it covers, fractions of pixels weighted by their share.
Picture Shrink(Picture& source, int x0, int y0, int side, int size) {
  Picture out;
  out.width = out.height = size;
  out.rgb.assign(static_cast<std::size_t>(size) * size * 3, 0);
  const double step = static_cast<double>(side) / size;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      double sum[3] = {0, 0, 0};
      const double top = oy * step, bottom = top + step, left = ox * step, right = left + step;
      for (int sy = static_cast<int>(top); sy < bottom && sy < side; ++sy) {
        const double h = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (int sx = static_cast<int>(left); sx < right && sx < side; ++sx) {
          const double w = (std::min<double>(sx + 1, right) - std::max<double>(sx, left)) * h;
          for (int c = 0; c < 3; ++c) sum[c] += w * source.at(x0 + sx, y0 + sy, c);
        }
      }
      for (int c = 0; c < 3; ++c) out.at(ox, oy, c) = sum[c] / (step * step);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons FIRST_SCREEN.png OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  Picture screen;
  if (!Read(argv[1], screen)) return 1;
  if (screen.width < kCropX + kCropSide || screen.height < kCropY + kCropSide) {
    Fail(std::string(argv[1]) + " is not the graphics screen");
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > kCropSide) {
      Fail(std::string("bad icon size ") + argv[i]);
      return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[2]) /
                                         (std::to_string(size) + "x" + std::to_string(size)) /
                                         "apps";
    std::filesystem::create_directories(folder);
    Picture icon = Shrink(screen, kCropX, kCropY, kCropSide, size);
    if (!Write((folder / "osciloscopio.png").string(), icon)) return 1;
  }
  return 0;
}
