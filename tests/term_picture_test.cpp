// How the terminal front-end shows pictures and text: the downscaler, half blocks, text cells and
// the painter that sends only what changed.
#include <gtest/gtest.h>

#include "frontends/terminal/cells.h"
#include "frontends/terminal/scale.h"

namespace {

using display::IndexedImage;

// A picture drawn as rows of hexadecimal colour digits.
IndexedImage Art(const std::vector<std::string>& rows) {
  IndexedImage image;
  image.width = static_cast<int>(rows.front().size());
  image.height = static_cast<int>(rows.size());
  for (const std::string& row : rows) {
    for (char c : row) {
      image.pixels.push_back(static_cast<std::uint8_t>(std::stoi(std::string(1, c), nullptr, 16)));
    }
  }
  return image;
}

std::vector<std::string> ArtOf(const IndexedImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) row += "0123456789abcdef"[image.at(x, y)];
    rows.push_back(row);
  }
  return rows;
}

// A width x height picture of `background` with these pixels drawn on it.
IndexedImage Canvas(int width, int height, int background) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height,
                      static_cast<std::uint8_t>(background));
  return image;
}

void Put(IndexedImage& image, int x, int y, int colour) {
  image.pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(colour);
}

TEST(ShrinkPicture, OnePixelLinesSurvive) {
  // A blue screen (1) with a black grid line across (0) and a grey trace line down (7), each one
  // pixel wide, shrunk five times: each still fills its row or column of output pixels.
  IndexedImage image = Canvas(40, 30, 1);
  for (int x = 0; x < 40; ++x) Put(image, x, 13, 0);
  for (int y = 0; y < 30; ++y) Put(image, 22, y, 7);
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 8, 6)), (std::vector<std::string>{
                                                              "11117111",
                                                              "11117111",
                                                              "00007000",
                                                              "11117111",
                                                              "11117111",
                                                              "11117111",
                                                          }));
}

TEST(ShrinkPicture, ADiagonalStaysConnected) {
  IndexedImage image = Canvas(24, 24, 1);
  for (int i = 0; i < 24; ++i) Put(image, i, 23 - i, 7);
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 6, 6)), (std::vector<std::string>{
                                                              "111117",
                                                              "111171",
                                                              "111711",
                                                              "117111",
                                                              "171111",
                                                              "711111",
                                                          }));
}

TEST(ShrinkPicture, AreasKeepTheirColourAndTheirEdgesMoveLessThanAPixel) {
  // Cyan (3) beside blue (1), the edge at 2.4 output pixels; a red (4) dot of two pixels and a
  // black (0) square of 4 x 4, each across two boxes. Every edge moves by less than a pixel;
  // small things grow to the boxes they touch.
  const IndexedImage image = Art({
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111144111111111",
      "333333333333111111111111111111",
      "333333333333111111111111111111",
      "333333333333111111111111000011",
      "333333333333111111111111000011",
      "333333333333111111111111000011",
      "333333333333111111111111000011",
      "333333333333111111111111111111",
  });
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 6, 3)), (std::vector<std::string>{
                                                              "333111",
                                                              "333441",
                                                              "333100",
                                                          }));
}

TEST(ShrinkPicture, TheColourOnTopWinsWhereItCrossesALine) {
  // A blue screen (1), a black axis (0) across with ticks, and a grey trace (7) crossing it
  // steeply: shrunk three times, the boxes the trace shares with the axis are grey with the grey
  // on top, and the axis hides the crossing without it.
  IndexedImage image = Canvas(18, 18, 1);
  for (int x = 0; x < 18; ++x) Put(image, x, 7, 0);
  for (int x = 0; x < 18; x += 3) {
    for (int y = 6; y <= 8; ++y) Put(image, x, y, 0);
  }
  for (int y = 0; y < 18; ++y) Put(image, 6 + y / 3, y, 7);
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 6, 6, 7)), (std::vector<std::string>{
                                                                 "117111",
                                                                 "117111",
                                                                 "007000",
                                                                 "111711",
                                                                 "111711",
                                                                 "111711",
                                                             }));
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 6, 6))[2], "000000");
}

TEST(EnlargePicture, EachPixelASquare) {
  EXPECT_EQ(ArtOf(frontends::EnlargePicture(Art({"12", "34"}), 3)), (std::vector<std::string>{
                                                                        "111222",
                                                                        "111222",
                                                                        "111222",
                                                                        "333444",
                                                                        "333444",
                                                                        "333444",
                                                                    }));
  EXPECT_EQ(ArtOf(frontends::EnlargePicture(Art({"5a"}), 1)), (std::vector<std::string>{"5a"}));
}

TEST(WholeMultiple, TheLargestThatFitsBothWays) {
  struct Case {
    int box_width, box_height, times;
  } cases[] = {
      {639, 480, 0},  {640, 479, 0},   {640, 480, 1}, {1279, 960, 1},
      {1280, 960, 2}, {5000, 1000, 2}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box_width) + " x " + std::to_string(c.box_height));
    EXPECT_EQ(frontends::WholeMultiple(640, 480, c.box_width, c.box_height), c.times);
  }
}

TEST(ShrinkPicture, APictureThatFitsIsLeftAlone) {
  const IndexedImage image = Art({"0123", "4567", "89ab"});
  EXPECT_EQ(ArtOf(frontends::ShrinkPicture(image, 4, 3)), ArtOf(image));
}

TEST(FitPictureToBox, LargestUndistortedSize) {
  using display::PictureSize;
  struct Case {
    int box_width, box_height;
    double pixel_aspect;
    PictureSize size;
  } cases[] = {
      {80, 48, 1.0, {64, 48}},        // 80 x 24 cells of half blocks
      {160, 120, 1.0, {160, 120}},    // exactly a quarter
      {300, 120, 1.0, {160, 120}},    // a wide box: the height decides
      {2000, 2000, 1.0, {640, 480}},  // never larger than the picture
      {80, 48, 0.9, {71, 48}},        // narrow pixels: more of them across
      {1, 1, 1.0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box_width) + " x " + std::to_string(c.box_height));
    EXPECT_EQ(frontends::FitPictureToBox(640, 480, c.box_width, c.box_height, c.pixel_aspect),
              c.size);
  }
}

TEST(HalfBlocks, TwoPixelsACellCentredOnTheGrid) {
  frontends::CellGrid grid = frontends::BlankGrid(6, 3);
  frontends::PutHalfBlocks(Art({"1234", "1200", "5555"}), grid);
  using frontends::TermCell;
  const TermCell blank{U' ', 0, 0}, five{U'\u2580', 5, 0};
  // Equal pixels make a blank of their colour; a missing lower pixel is black.
  const std::vector<TermCell> expected = {
      blank,
      {U' ', 1, 1},
      {U' ', 2, 2},
      {U'\u2580', 3, 0},
      {U'\u2580', 4, 0},
      blank,
      blank,
      five,
      five,
      five,
      five,
      blank,
      blank,
      blank,
      blank,
      blank,
      blank,
      blank,
  };
  EXPECT_EQ(grid.cells, expected);
}

TEST(TextCells, CharactersThroughTheFontTableInTheirAttributeColours) {
  display::TextScreen text;
  text.Fill({' ', 7});
  text.at(1, 1) = {0xA4, 0x1E};  // ñ, yellow on blue
  text.at(1, 2) = {0xDB, 0x82};  // █, green, blinking: shown steady
  text.at(1, 3) = {0x01, 0x07};  // the glyph of code 1
  text.at(1, 4) = {0x00, 0x70};  // code 0: a blank
  text.at(25, 80) = {'x', 0x0F};
  frontends::CellGrid grid = frontends::BlankGrid(82, 26);
  frontends::PutTextScreen(text, grid);
  using frontends::TermCell;
  EXPECT_EQ(grid.at(0, 0), (TermCell{U'\u00f1', 14, 1}));
  EXPECT_EQ(grid.at(1, 0), (TermCell{U'\u2588', 2, 0}));
  EXPECT_EQ(grid.at(2, 0), (TermCell{U'\u263a', 7, 0}));
  EXPECT_EQ(grid.at(3, 0), (TermCell{U' ', 0, 7}));
  EXPECT_EQ(grid.at(79, 24), (TermCell{U'x', 15, 0}));
  // Beyond the 80 x 25 cells the terminal stays black.
  EXPECT_EQ(grid.at(80, 0), (TermCell{U' ', 0, 0}));
  EXPECT_EQ(grid.at(0, 25), (TermCell{U' ', 0, 0}));
}

TEST(CellPainter, SendsOnlyWhatChanged) {
  frontends::CellPainter painter;
  frontends::CellGrid grid = frontends::BlankGrid(3, 2);
  grid.at(2, 1) = {U'\u2580', 15, 1};
  EXPECT_EQ(painter.Paint(grid, frontends::ColourDepth::kDirect),
            "\x1b[1;1H\x1b[38;2;0;0;0;48;2;0;0;0m   \x1b[2;1H  "
            "\x1b[38;2;255;255;255;48;2;0;0;170m\u2580");
  EXPECT_EQ(painter.Paint(grid, frontends::ColourDepth::kDirect), "");
  grid.at(0, 1) = {U'a', 12, 0};
  grid.at(1, 1) = {U'b', 12, 0};
  EXPECT_EQ(painter.Paint(grid, frontends::ColourDepth::k16), "\x1b[2;1H\x1b[91;40mab");
  EXPECT_EQ(painter.Paint(grid, frontends::ColourDepth::k256), "");
  painter.Forget();
  EXPECT_EQ(painter.Paint(grid, frontends::ColourDepth::k256),
            "\x1b[1;1H\x1b[38;5;16;48;5;16m   \x1b[2;1H\x1b[38;5;203;48;5;16mab"
            "\x1b[38;5;231;48;5;19m\u2580");
}

TEST(ColourSequence, TheSixteenColoursInEachDepth) {
  using frontends::ColourDepth;
  EXPECT_EQ(frontends::ColourSequence(6, 9, ColourDepth::kDirect),
            "\x1b[38;2;170;85;0;48;2;85;85;255m");
  // Brown is the terminal's yellow, light blue its bright blue.
  EXPECT_EQ(frontends::ColourSequence(6, 9, ColourDepth::k16), "\x1b[33;104m");
  EXPECT_EQ(frontends::ColourSequence(7, 8, ColourDepth::k256), "\x1b[38;5;248;48;5;240m");
  // Every colour as foreground over itself: the 16 standard colours by their SGR numbers, and
  // the nearest of the terminal's fixed 256 colours (the cube from 16, the greys from 232).
  struct Case {
    int colour;
    const char* sixteen;
    int fixed;
  } cases[] = {
      {0, "30;40", 16},    {1, "34;44", 19},    {2, "32;42", 34},    {3, "36;46", 37},
      {4, "31;41", 124},   {5, "35;45", 127},   {6, "33;43", 130},   {7, "37;47", 248},
      {8, "90;100", 240},  {9, "94;104", 63},   {10, "92;102", 83},  {11, "96;106", 87},
      {12, "91;101", 203}, {13, "95;105", 207}, {14, "93;103", 227}, {15, "97;107", 231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(frontends::ColourSequence(c.colour, c.colour, ColourDepth::k16),
              std::string("\x1b[") + c.sixteen + "m");
    const std::string fixed = std::to_string(c.fixed);
    std::string both = "\x1b[38;5;" + fixed;
    both += ";48;5;" + fixed + "m";
    EXPECT_EQ(frontends::ColourSequence(c.colour, c.colour, ColourDepth::k256), both);
  }
}

}  // namespace
