// The screen's key boxes found under a point, and the screen in words.
#include "display/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Two boxes 10 pixels apart: A over x 100 to 119 and y 200 to 219, B over x 130 to 139.
display::Screen TwoBoxes() {
  display::Screen screen;
  screen.mode = display::Mode::kGraphics;
  screen.key_boxes = {{100, 200, 20, 20, "A"}, {130, 200, 10, 20, "B"}};
  return screen;
}

// The point at the centre of pixel (x, y) of the 640 x 480 picture.
std::optional<std::string> KeyAtPixel(const display::Screen& screen, int x, int y, int slack = 0) {
  return display::KeyAt(screen, (x + 0.5) / 640, (y + 0.5) / 480, slack);
}

TEST(KeyAt, EveryPixelOfABoxAndNoneBeyondIt) {
  const display::Screen screen = TwoBoxes();
  struct Case {
    int x, y;
    const char* key;  // nullptr: none
  } cases[] = {
      {100, 200, "A"},     {119, 219, "A"},     {110, 210, "A"},     {99, 210, nullptr},
      {120, 210, nullptr}, {110, 199, nullptr}, {110, 220, nullptr}, {130, 200, "B"},
      {139, 219, "B"},     {140, 219, nullptr}, {125, 210, nullptr}, {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const std::optional<std::string> key = KeyAtPixel(screen, c.x, c.y);
    if (c.key == nullptr) {
      EXPECT_EQ(key, std::nullopt);
    } else {
      EXPECT_EQ(key, c.key);
    }
  }
}

TEST(KeyAt, SlackWidensEveryBoxAndTheNearerBoxWins) {
  const display::Screen screen = TwoBoxes();
  EXPECT_EQ(KeyAtPixel(screen, 96, 196, 4), "A");  // diagonally 4 pixels off the corner
  EXPECT_EQ(KeyAtPixel(screen, 95, 210, 4), std::nullopt);
  EXPECT_EQ(KeyAtPixel(screen, 110, 223, 4), "A");
  // Between the boxes both slacks reach: the nearer box.
  EXPECT_EQ(KeyAtPixel(screen, 122, 210, 10), "A");
  EXPECT_EQ(KeyAtPixel(screen, 127, 210, 10), "B");
  EXPECT_EQ(KeyAtPixel(screen, 124, 210, 10), "A");
  EXPECT_EQ(KeyAtPixel(screen, 125, 210, 10), "B");
  EXPECT_EQ(KeyAtPixel(screen, 126, 210, 10), "B");
  // Inside a box it is always that box, however wide the other's slack.
  EXPECT_EQ(KeyAtPixel(screen, 119, 210, 100), "A");
}

TEST(KeyAt, ThePointIsAFractionOfThePictureWhateverItsSize) {
  display::Screen screen = TwoBoxes();
  // The picture's right and bottom edges are outside it; a point off the picture finds nothing,
  // whatever the slack.
  EXPECT_EQ(display::KeyAt(screen, 100.0 / 640, 200.0 / 480), "A");
  EXPECT_EQ(display::KeyAt(screen, 99.99 / 640, 200.0 / 480), std::nullopt);
  EXPECT_EQ(display::KeyAt(screen, -0.001, 0.5, 1000), std::nullopt);
  EXPECT_EQ(display::KeyAt(screen, 0.5, 1.0, 1000), std::nullopt);
  EXPECT_EQ(display::KeyAt(screen, std::nan(""), 0.5, 1000), std::nullopt);
  // The text screen is 400 pixels high.
  screen.mode = display::Mode::kText;
  EXPECT_EQ(display::KeyAt(screen, 110.0 / 640, 210.0 / 400), "A");
  EXPECT_EQ(display::KeyAt(screen, 110.0 / 640, 210.0 / 480), std::nullopt);
  screen.key_boxes.clear();
  EXPECT_EQ(display::KeyAt(screen, 110.0 / 640, 210.0 / 400, 1000), std::nullopt);
}

TEST(ScreenInWords, TheDescriptionOrTheEntryInProgress) {
  display::Screen screen;
  EXPECT_EQ(display::ScreenInWords(screen), "");
  // Code page 437 comes out as UTF-8.
  screen.words.description = "100 \xE6s; tensi\xA2n 1 Vpp";
  EXPECT_EQ(display::ScreenInWords(screen), "100 µs; tensión 1 Vpp");
  // While a number is typed: the prompt and the line, less the blanks at its end; byte 0 (an
  // extended key typed into the line) shows blank.
  screen.words.entering = true;
  screen.words.prompt = "Tensi\xA2n: ";
  EXPECT_EQ(display::ScreenInWords(screen), "Tensión:");
  screen.words.line = std::string(
      "2\0"
      "5",
      3);
  EXPECT_EQ(display::ScreenInWords(screen), "Tensión: 2 5");
}

}  // namespace
