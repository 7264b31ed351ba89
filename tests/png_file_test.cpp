// Pictures written as PNG and read back; what a file that cannot be written or read says.
#include "system/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "tests/support/same_picture.h"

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
    const display::Status written = display::WritePng(path, image);
    ASSERT_TRUE(written) << written.failure().message;
    const display::Result<IndexedImage> read = display::ReadPng(path);
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_TRUE(testing_support::SamePicture(image, *read));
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
      // A full disk: a small picture fails once it is flushed, a large one while libpng writes.
      {"/dev/full", AllColours(1, 1), "no queda espacio en el disco"},
      {"/dev/full", AllColours(640, 480), "no queda espacio en el disco"},
      {TempPath("empty.png"), IndexedImage{}, "el codificador PNG no la acepta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.image.width));
    if (c.path == "/dev/full" && !fs::exists(c.path)) continue;
    // Nothing of libpng's own reaches the standard error: the message says it all.
    testing::internal::CaptureStderr();
    const display::Status written = display::WritePng(c.path, c.image);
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
  ASSERT_TRUE(display::WritePng(cut, AllColours(64, 64)));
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
    const display::Result<IndexedImage> read = display::ReadPng(c.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().message, "no se puede leer la imagen " + c.path + ": " + c.reason);
  }
}

}  // namespace
