// Pictures written as PNG and read back; what a file that cannot be written or read says.
#include "system/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/image/palette.h"
#include "display/services.h"
#include "frontends/web/help_screen.h"
#include "help/help_pages.h"
#include "tests/support/same_picture.h"
#include "tests/support/session.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;
using display::IndexedImage;

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "png_file_test_" + name;
}

// Every colour, in rows of different lengths than the picture's width.
IndexedImage AllColours(int width, int height) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) {
    image.pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) % 16));
  }
  return image;
}

TEST(Png, WhatIsWrittenReadsBackAsTheSamePicture) {
  for (const auto& [width, height] : {std::pair{17, 5}, {640, 480}, {640, 400}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const IndexedImage image = AllColours(width, height);
    const std::string path = TempPath("round_trip.png");
    const display::Status written = sys::WritePng(path, image);
    ASSERT_TRUE(written) << written.failure().message;
    const display::Result<IndexedImage> read = sys::ReadPng(path);
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_TRUE(testing_support::SamePicture(image, *read));
  }
}

// The picture `scale` times its size, each pixel a square of `scale` x `scale`.
IndexedImage Scaled(const IndexedImage& image, int scale) {
  IndexedImage scaled;
  scaled.width = image.width * scale;
  scaled.height = image.height * scale;
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) scaled.pixels.push_back(image.at(x / scale, y / scale));
  }
  return scaled;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The chunks of a PNG file in order, each its type and data; empty when the file has no PNG
// signature or a chunk runs past its end.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> chunks;
  if (png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    if (at + 12 + length > png.size()) return {};
    chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
    at += 12 + length;
  }
  return chunks;
}

// What libpng decodes of a file as RGB; empty when it cannot.
std::vector<std::uint8_t> LibpngRgb(const std::string& path) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) return {};
  reader.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// Debian's Python with its imaging library (python3-pil), whose PNG reader is its own, not
// libpng's: for each file, its mode on a line ("P" for a palette), and its pixels as RGB in
// FILE.rgb.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kPilDecode[] =
    "import sys\n"
    "from PIL import Image\n"
    "for path in sys.argv[1:]:\n"
    "    with Image.open(path) as image:\n"
    "        print(image.mode)\n"
    "        open(path + '.rgb', 'wb').write(image.convert('RGB').tobytes())\n";

// The screens saved: graphics mode, text mode, a help page as the window shows it, one scaled,
// and every colour at an odd width (a half byte left over at each row's end).
struct Shot {
  std::string name;
  IndexedImage image;
  int scale;
};

std::vector<Shot> Shots() {
  std::vector<Shot> shots;
  testing_support::RunSession();
  const IndexedImage first = display::RenderScreen(display::services().screen);
  shots.push_back({"first_screen", first, 1});
  shots.push_back({"first_screen_scale_2", first, 2});
  testing_support::RunSession({"\x1B"});
  shots.push_back({"closing_notice", display::RenderScreen(display::services().screen), 1});
  display::Screen help;
  help.mode = display::Mode::kText;
  frontends::PutHelpPage(help::HelpPages(), 0, help.text);
  shots.push_back({"help_page", display::RenderScreen(help), 1});
  shots.push_back({"all_colours_scale_3", AllColours(17, 5), 3});
  return shots;
}

TEST(Png, IsA4BitPaletteFileThatEveryReaderDecodesAsThePalettesColours) {
  const std::vector<Shot> shots = Shots();
  std::vector<std::string> paths;
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    const IndexedImage expected = Scaled(shot.image, shot.scale);
    const std::string path = TempPath(shot.name + ".png");
    paths.push_back(path);
    const display::Status written = sys::WritePng(path, shot.image, shot.scale);
    ASSERT_TRUE(written) << written.failure().message;

    // The file as it is laid out: IHDR, PLTE, IDAT, IEND.
    const std::string png = testing_support::ReadFile(path);
    const auto chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].first, "IHDR");
    EXPECT_EQ(chunks[1].first, "PLTE");
    EXPECT_EQ(chunks[2].first, "IDAT");
    EXPECT_EQ(chunks[3].first, "IEND");
    const std::string& header = chunks[0].second;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(BigEndian(header, 0), static_cast<std::uint32_t>(expected.width));
    EXPECT_EQ(BigEndian(header, 4), static_cast<std::uint32_t>(expected.height));
    EXPECT_EQ(header.substr(8), std::string("\x04\x03\x00\x00\x00", 5))
        << "bit depth 4, colour type 3 (palette), no interlace";
    std::string palette;
    for (const display::Rgb& colour : display::kPalette) {
      palette +=
          {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
    }
    EXPECT_EQ(chunks[1].second, palette) << "the 16 colours, in the palette's order";
    // Every row unfiltered, as PngRows lays them out.
    const std::vector<std::uint8_t> rows = sys::PngRows(shot.image, shot.scale);
    const std::size_t stride = 1 + (static_cast<std::size_t>(expected.width) + 1) / 2;
    ASSERT_EQ(rows.size(), stride * expected.height);
    std::vector<std::uint8_t> inflated(rows.size() + 1);
    uLongf inflated_size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &inflated_size,
                         reinterpret_cast<const Bytef*>(chunks[2].second.data()),
                         chunks[2].second.size()),
              Z_OK);
    inflated.resize(inflated_size);
    EXPECT_EQ(inflated, rows);
    for (std::size_t row = 0; row < rows.size(); row += stride) ASSERT_EQ(rows[row], 0) << row;

    // libpng's RGB is the palette's colour of every pixel of the picture in memory, and read back
    // to indices it is the picture.
    EXPECT_EQ(LibpngRgb(path), display::ToRgb(expected));
    const display::Result<IndexedImage> read = sys::ReadPng(path);
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_TRUE(testing_support::SamePicture(expected, *read));
  }

  // The other reader, on every file at once.
  std::vector<std::string> args = {"-c", kPilDecode};
  args.insert(args.end(), paths.begin(), paths.end());
  const testing_support::Finished pil =
      testing_support::RunProgramFile(kPython, args, TempPath("pil"));
  if (pil.status != 0 && pil.err.find("No module named 'PIL'") != std::string::npos) {
    GTEST_SKIP() << "Python's imaging library (Debian's python3-pil) is not installed";
  }
  if (!pil.started) GTEST_SKIP() << kPython << " is not installed";
  ASSERT_EQ(pil.status, 0) << pil.err;
  std::string modes;
  for (std::size_t i = 0; i < shots.size(); ++i) modes += "P\n";
  EXPECT_EQ(pil.out, modes);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(shots[i].name);
    const std::vector<std::uint8_t> rgb = display::ToRgb(Scaled(shots[i].image, shots[i].scale));
    const std::string decoded = testing_support::ReadFile(paths[i] + ".rgb");
    ASSERT_EQ(decoded.size(), rgb.size());
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), decoded.begin(), [](std::uint8_t a, char b) {
      return a == static_cast<std::uint8_t>(b);
    }));
  }
}

TEST(Png, AFileThatCannotBeWrittenIsNamedWithTheReasonInSpanish) {
  const std::string folder = TempPath("folder");
  fs::create_directories(folder);
  struct Case {
    std::string path;
    IndexedImage image;
    std::string reason;
  } cases[] = {
      {TempPath("missing/screen.png"), AllColours(4, 4), "no existe ese archivo o carpeta"},
      {folder, AllColours(4, 4), "es una carpeta"},
      // A full disk, for a small picture and a large one.
      {"/dev/full", AllColours(1, 1), "no queda espacio en el disco"},
      {"/dev/full", AllColours(640, 480), "no queda espacio en el disco"},
      {TempPath("empty.png"), IndexedImage{}, "el codificador PNG no la acepta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.image.width));
    if (c.path == "/dev/full" && !fs::exists(c.path)) continue;
    // Nothing of libpng's own reaches the standard error: the message says it all.
    testing::internal::CaptureStderr();
    const display::Status written = sys::WritePng(c.path, c.image);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().message,
              "no se puede escribir la imagen " + c.path + ": " + c.reason);
  }
}

TEST(Png, AFileThatCannotBeReadIsNamedWithTheReasonInSpanish) {
  const std::string text = TempPath("text.png");
  std::ofstream(text) << "not a picture\n";
  // A whole picture, then cut in half.
  const std::string cut = TempPath("cut.png");
  ASSERT_TRUE(sys::WritePng(cut, AllColours(64, 64)));
  fs::resize_file(cut, fs::file_size(cut) / 2);
  // One pixel of a colour the palette does not have.
  const std::string foreign = TempPath("foreign.png");
  {
    png_image writer{};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = 3;
    writer.height = 2;
    writer.format = PNG_FORMAT_RGB;
    std::uint8_t rgb[18] = {};
    rgb[3 * 4 + 0] = 1;  // (1, 1): black but for one step of red
    ASSERT_TRUE(png_image_write_to_file(&writer, foreign.c_str(), 0, rgb, 0, nullptr));
  }
  struct Case {
    std::string path, reason;
  } cases[] = {
      {TempPath("missing.png"), "no existe ese archivo o carpeta"},
      {text, "no es un archivo PNG"},
      {cut, "el archivo PNG est\u00e1 da\u00f1ado o incompleto"},
      {foreign, "el p\u00edxel (1, 1) no es de la paleta de 16 colores"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    const display::Result<IndexedImage> read = sys::ReadPng(c.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().message, "no se puede leer la imagen " + c.path + ": " + c.reason);
  }
}

}  // namespace
