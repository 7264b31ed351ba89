// The sixel encoder, checked by a real decoder (sixel2png) pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "display/image/palette.h"
#include "display/image/picture.h"
#include "display/services.h"
#include "frontends/terminal/sixel.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

using display::IndexedImage;

bool HaveDecoder() { return std::system("command -v sixel2png >/dev/null 2>&1") == 0; }

// Decodes sixel data with sixel2png; returns the picture as RGB, or an empty vector.
std::vector<std::uint8_t> DecodeSixel(const std::string& sixel, int& width, int& height) {
  const std::string base = testing::TempDir() + "term_sixel_test_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string in = base + ".six", out = base + ".png";
  std::ofstream(in, std::ios::binary) << sixel;
  const std::string command = "timeout 60 sixel2png -i '" + in + "' -o '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  png_image reader;
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, out.c_str())) {
    ADD_FAILURE() << out << ": " << reader.message;
    return {};
  }
  reader.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << out << ": " << reader.message;
    return {};
  }
  width = static_cast<int>(reader.width);
  height = static_cast<int>(reader.height);
  return rgb;
}

// Encodes rows top .. bottom - 1 and checks that the decoder shows exactly those pixels: each in
// the colour of its own palette index. The format gives colours in whole percent, so 170 comes
// back as 171 and 85 as 84; no other palette colour is that near.
void ExpectRoundTrip(const IndexedImage& image, int top, int bottom) {
  SCOPED_TRACE("rows " + std::to_string(top) + " to " + std::to_string(bottom - 1));
  int width = 0, height = 0;
  const std::vector<std::uint8_t> rgb =
      DecodeSixel(frontends::EncodeSixel(image, top, bottom), width, height);
  ASSERT_EQ(width, image.width);
  ASSERT_EQ(height, bottom - top);
  IndexedImage rows, decoded;
  rows.width = decoded.width = width;
  rows.height = decoded.height = height;
  rows.pixels.assign(image.pixels.begin() + static_cast<std::ptrdiff_t>(top) * width,
                     image.pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * width);
  // Each decoded pixel as the palette colour it lies within 2 of on every channel, else 255.
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const display::Rgb got{rgb[i], rgb[i + 1], rgb[i + 2]};
    const std::uint8_t nearest = display::NearestPaletteColour(got);
    const display::Rgb want = display::kPalette[nearest];
    const bool near = std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
                      std::abs(got.b - want.b) <= 2;
    decoded.pixels.push_back(near ? nearest : 255);
  }
  EXPECT_TRUE(testing_support::SamePicture(rows, decoded));
}

TEST(EncodeSixel, TheInstrumentScreenDecodesToItsOwnPixels) {
  if (!HaveDecoder()) GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
  testing_support::RunSession();
  const IndexedImage screen = display::RenderScreen(display::services().screen);
  ExpectRoundTrip(screen, 0, screen.height);
  // Pieces as the front-end sends them again: whole bands, and a band cut short.
  ExpectRoundTrip(screen, 96, 114);
  ExpectRoundTrip(screen, 5, 16);
}

TEST(EncodeSixel, EveryColourRegisterAndRunLength) {
  if (!HaveDecoder()) GTEST_SKIP() << "sixel2png (Debian's libsixel-bin) is not installed";
  // 37 x 13: stripes of every colour, long runs, single pixels and a checkerboard, on a size
  // that is no multiple of six rows.
  IndexedImage image;
  image.width = 37;
  image.height = 13;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int colour = x < 16 ? x : (x < 30 ? (y * 3) % 16 : (x + y) % 2 * 15);
      image.pixels.push_back(static_cast<std::uint8_t>(colour));
    }
  }
  ExpectRoundTrip(image, 0, image.height);
  ExpectRoundTrip(image, 7, 8);
}

TEST(ChangedSixelRows, OnlyTheCellRowsThatChangedAreSentAgain) {
  using frontends::RowRange;
  IndexedImage shown;
  shown.width = 8;
  shown.height = 50;
  shown.pixels.assign(8 * 50, 1);
  IndexedImage picture = shown;
  const auto put = [&](int x, int y) { picture.pixels[static_cast<std::size_t>(y) * 8 + x] = 7; };
  // Cells 10 pixels high. Nothing changed: nothing is sent.
  EXPECT_EQ(frontends::ChangedSixelRows(shown, picture, 10), std::vector<RowRange>{});
  // A pixel in cell row 1: that row, run on to two whole bands.
  put(3, 14);
  EXPECT_EQ(frontends::ChangedSixelRows(shown, picture, 10), (std::vector<RowRange>{{10, 22}}));
  // Cell rows 1 and 2 together, and row 4, whose bands end with the picture.
  put(0, 29);
  put(7, 49);
  EXPECT_EQ(frontends::ChangedSixelRows(shown, picture, 10),
            (std::vector<RowRange>{{10, 34}, {40, 50}}));
  // Nothing shown yet, or no cell size known: the whole picture.
  EXPECT_EQ(frontends::ChangedSixelRows(IndexedImage{}, picture, 10),
            (std::vector<RowRange>{{0, 50}}));
  EXPECT_EQ(frontends::ChangedSixelRows(shown, picture, 0), (std::vector<RowRange>{{0, 50}}));
}

}  // namespace
