/*
 * Tests the turtle's string commands by what they leave: pixels, pen position and pen colour. The
 * table tests prepare an expected screen, either by stepping segments into a copy of the current
 * one or by drawing an equivalent plain string, and compare whole screens, so stray pixels count
 * too. Pen and colour live in the shared graphics state and carry over between calls, which is why
 * each table case starts with SetUp(). The reader is also driven alone, and the store of read
 * strings is overfilled to check its bound.
 */
#include "display/graphics/turtle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "app/state.h"
#include "display/display.h"
#include "display/errors.h"
#include "display/services.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

using display::PixelPoint;
using testing_support::Pixels;
using testing_support::SameScreen;

// A straight line of the turtle, viewport-relative, along an axis or a diagonal, both ends
// included.
struct Segment {
  int x1, y1, x2, y2;
};

// The graphics screen of the instrument: the screen area's viewport with its border and its
// window with y growing upwards, the pen in the pen colour 15.
class TurtleTest : public ::testing::Test {
 protected:
  // Tests also call this between cases, to get back a fresh screen, pen and pen colour.
  void SetUp() override {
    app::SetInitialState();
    display::SetGraphicsMode();
    app::SetScreenArea();
  }

  static display::GraphicsState& graphics() { return display::services().graphics; }

  // The screen as it stands with these segments added in a colour, cut to the screen area.
  static display::Surface With(const std::vector<Segment>& segments, int colour) {
    // Copies the screen at the time of the call, so this has to run before the turtle draws.
    display::Surface expected = Pixels();
    for (const Segment& s : segments) {
      const int dx = s.x2 > s.x1 ? 1 : s.x2 < s.x1 ? -1 : 0;
      const int dy = s.y2 > s.y1 ? 1 : s.y2 < s.y1 ? -1 : 0;
      // The longer extent is the number of steps, which is right only for axis and 45 degree
      // lines. From (10, 10) to (13, 7) it takes 3 steps of (1, -1) and sets 4 pixels; a segment
      // of zero length sets one.
      const int steps = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
      for (int i = 0, x = s.x1, y = s.y1; i <= steps; ++i, x += dx, y += dy) {
        // The screen area is 401 x 321 pixels with its origin at screen pixel (120, 80).
        if (x >= 0 && x <= 400 && y >= 0 && y <= 320) expected.at(120 + x, 80 + y) = colour;
      }
    }
    return expected;
  }
};

// The colour serves twice: the expected segments are drawn in it, and the pen must have it after
// the last call. The calls run in order without a reset between them.
struct DrawCase {
  const char* name;
  PixelPoint pen;
  std::vector<std::string> calls;
  std::vector<Segment> segments;
  int colour;
  PixelPoint pen_after;
};

// Segments hold just the visible part, while pen_after is not clipped. U30 from (5, 10) ends at y
// = -20, R3 moves unseen to x = 8, and D25 comes back to y = 5, showing from row 0. B makes the
// next move draw nothing.
const DrawCase kDrawCases[] = {
    {"C0 alone", {200, 160}, {"C0"}, {}, 0, {200, 160}},
    {"BM0,0 under the y-up window", {200, 160}, {"BM0,0"}, {}, 15, {0, 0}},
    {"rectangle outline",
     {0, 0},
     {"R40 D320 L40 U320 BR40"},
     {{0, 0, 40, 0}, {40, 0, 40, 320}, {40, 320, 0, 320}, {0, 320, 0, 0}},
     15,
     {40, 0}},
    {"horizontal tick", {200, 0}, {"BD8 R4 BL4 L4 BR4"}, {{196, 8, 204, 8}}, 15, {200, 8}},
    {"vertical tick", {0, 160}, {"BR8 U4 BD4 D4 BU4"}, {{8, 156, 8, 164}}, 15, {8, 160}},
    {"E1", {10, 10}, {"E1"}, {{10, 10, 11, 9}}, 15, {11, 9}},
    {"F1", {10, 10}, {"F1"}, {{10, 10, 11, 11}}, 15, {11, 11}},
    {"G1", {10, 10}, {"G1"}, {{10, 10, 9, 11}}, 15, {9, 11}},
    {"H1", {10, 10}, {"H1"}, {{10, 10, 9, 9}}, 15, {9, 9}},
    {"diagonals of 3",
     {10, 10},
     {"E3 F3 G3 H3"},
     {{10, 10, 13, 7}, {13, 7, 16, 10}, {16, 10, 13, 13}, {13, 13, 10, 10}},
     15,
     {10, 10}},
    {"R without a count", {10, 10}, {"R"}, {{10, 10, 11, 10}}, 15, {11, 10}},
    {"R0 sets the pen's pixel", {10, 10}, {"R0"}, {{10, 10, 10, 10}}, 15, {10, 10}},
    {"lower case", {10, 10}, {"r40"}, {{10, 10, 50, 10}}, 15, {50, 10}},
    {"M is absolute", {10, 10}, {"M30,30 BM5,6"}, {{10, 10, 30, 30}}, 15, {5, 6}},
    {"leaving the right edge", {395, 10}, {"R20"}, {{395, 10, 400, 10}}, 15, {415, 10}},
    {"going on from beyond the top edge",
     {5, 10},
     {"U30 R3 D25"},
     {{5, 10, 5, 0}, {8, 0, 8, 5}},
     15,
     {8, 5}},
    {"diagonal leaving the left edge", {5, 10}, {"H20"}, {{5, 10, 0, 5}}, 15, {-15, -10}},
    {"pen beyond 16 bits", {0, 5}, {"R32767 R32767"}, {{0, 5, 400, 5}}, 15, {65534, 5}},
    {"pen far outside", {-1000000, 5}, {"R32767 M0,32767"}, {}, 15, {0, 32767}},
    {"colour and pen carried to the next call",
     {10, 10},
     {"C4 R2", "D2"},
     {{10, 10, 12, 10}, {12, 10, 12, 12}},
     4,
     {12, 12}},
};

TEST_F(TurtleTest, DrawsTheCommands) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Has to follow SetUp(), which would otherwise put the pen elsewhere.
    graphics().last = c.pen;
    const display::Surface expected = With(c.segments, c.colour);
    for (const std::string& call : c.calls) display::DrawTurtle(call);
    EXPECT_TRUE(SameScreen(expected));
    EXPECT_EQ(graphics().last, c.pen_after);
    EXPECT_EQ(graphics().pen_colour, c.colour);
  }
}

// Spellings that must draw exactly as the plain form: same pixels, pen and pen colour.
TEST_F(TurtleTest, SpellingsDrawLikeThePlainForm) {
  // Blanks, commas and semicolons separate commands, and blanks may also stand before a number. A
  // missing count is 1, and a negative one reverses the direction, so E-2 draws like G2. B waits
  // across separators for the next command, but a colour command uses it up, so R4 after BC3
  // draws. Colours keep their low four bits: 19 gives 3.
  const struct {
    std::string spelled, plain;
  } cases[] = {
      {"r4 d4 l4 u4 e2 f2 g2 h2 bm3,4 c2", "R4 D4 L4 U4 E2 F2 G2 H2 BM3,4 C2"},
      {" \t\nR4\n\tD4 \t", "R4 D4"},
      {"R4D4", "R4 D4"},
      {"R \t4 D\n4", "R4 D4"},
      {"R D4", "R1 D4"},
      {"M \t3 \n, 4", "M3,4"},
      {",;R4,D4;;L4,", "R4 D4 L4"},
      {"B,;R4 D4", "BR4 D4"},
      {"BBR4", "BR4"},
      {"BC3R4", "C3 R4"},
      {"R4 B", "R4"},
      {"R+4 R-4 E-2 H+2", "R4 L4 G2 H2"},
      {"R-0", "R0"},
      {"R0000000000000000000004", "R4"},
      {"C19 R4", "C3 R4"},
      {"C32767 R4", "C15 R4"},
      {"B", ""},
      {"  ,; ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelled);
    SetUp();
    display::DrawTurtle(c.plain);
    const display::Surface expected = Pixels();
    // A copy, not a reference, because the next SetUp() resets the live state.
    const display::GraphicsState plain = graphics();
    SetUp();
    display::DrawTurtle(c.spelled);
    EXPECT_TRUE(SameScreen(expected));
    EXPECT_EQ(graphics().last, plain.last);
    EXPECT_EQ(graphics().pen_colour, plain.pen_colour);
  }
}

// Every failing string first draws "C5 R4" from (10, 10), which stays.
TEST_F(TurtleTest, FailsWithIllegalFunctionCallKeepingWhatWasDrawn) {
  // Unlike R, the commands C and M have no default number and refuse a sign; M needs both
  // coordinates. Magnitudes end at 32767, and digits must follow a sign directly. The zero byte is
  // built with std::string(1, '\0') because a literal passed as a C string would end there.
  const std::string failing[] = {
      "X",        "A",
      "N",        "P1,2",
      "S4",       "T4",
      "BX",       "\r",
      "\xE6",     std::string(1, '\0') + "R4",
      "M5",       "M5 R4",
      "M5,",      "M,5",
      "M",        "M-5,5",
      "M+5,5",    "M5,-5",
      "C",        "C R4",
      "C-1",      "C+1",
      "R32768",   "R-32768",
      "M32768,0", "M0,32768",
      "C32768",   "R" + std::string(100000, '9'),
      "R-",       "R+ 4",
  };
  for (const std::string& tail : failing) {
    SCOPED_TRACE(tail);
    SetUp();
    graphics().last = {10, 10};
    const display::Surface expected = With({{10, 10, 14, 10}}, 5);
    try {
      // The prefix is valid, so its colour, line and pen move have taken effect by the time the
      // tail fails.
      display::DrawTurtle("C5 R4 " + tail);
      ADD_FAILURE() << "no failure";
    } catch (const display::FatalError& e) {
      EXPECT_EQ(e.code, display::kIllegalFunctionCall);
    }
    EXPECT_TRUE(SameScreen(expected));
    EXPECT_EQ(graphics().last, (PixelPoint{14, 10}));
    EXPECT_EQ(graphics().pen_colour, 5);
  }
}

// The strings read are kept: more of them than are kept, in two rounds, so that the second finds
// some kept and reads the others again, each drawn as when first read; a failing string fails
// again when it is kept.
TEST_F(TurtleTest, KeptStringsDrawAsWhenFirstRead) {
  const int strings = static_cast<int>(display::TurtleCache::kEntries) + 8;
  for (int round = 0; round < 2; ++round) {
    for (int length = 1; length <= strings; ++length) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", R" << length);
      display::DrawTurtle("BM0,5 R" + std::to_string(length));
      EXPECT_EQ(graphics().last, (PixelPoint{length, 5}));
      // The same failing string twice in a row: its R part must draw on both calls before X
      // throws, moving the pen from 10 to 10 + length.
      for (int i = 0; i < 2; ++i) {
        graphics().last = {10, 10};
        EXPECT_THROW(display::DrawTurtle("R" + std::to_string(length) + " X"), display::FatalError);
        EXPECT_EQ(graphics().last, (PixelPoint{10 + length, 10}));
      }
    }
  }
  EXPECT_LE(display::services().turtle_cache.entries.size(), display::TurtleCache::kEntries);
}

TEST_F(TurtleTest, FailsInTextMode) {
  display::SetTextMode();
  // A copy of the cells, to show that the refused call changed none of them.
  const display::TextScreen before = display::services().screen.text;
  try {
    display::DrawTurtle("R4");
    ADD_FAILURE() << "no failure";
  } catch (const display::FatalError& e) {
    EXPECT_EQ(e.code, display::kIllegalFunctionCall);
  }
  EXPECT_EQ(display::services().screen.text, before);
}

TEST_F(TurtleTest, SwitchingToGraphicsResetsThePenColourTo15) {
  display::DrawTurtle("C4");
  display::SetGraphicsMode();
  display::DrawTurtle("R2");
  // Without SetScreenArea() the pen starts at the screen's centre, so R2 sets x 320 to 322 in row
  // 240. The count below shows that the mode switch left nothing else on the screen.
  EXPECT_EQ(testing_support::Picture(318, 239, 6, 3, 15),
            (std::vector<std::string>{"......", "..###.", "......"}));
  EXPECT_EQ(testing_support::CountColour(0, 0, 639, 479, 0), 640 * 480 - 3);
}

// The reader on its own, as a fuzzer drives it: a failing command is not consumed.
TEST(TurtleReader, StopsAtTheFailingCommand) {
  display::TurtleReader reader("R4 M5 R1");
  // Next() takes the pen position and returns the target worked out from it; here R4 from (10, 10)
  // gives (14, 10).
  const display::TurtleCommand move = reader.Next({10, 10});
  EXPECT_EQ(move.kind, display::TurtleCommand::Kind::kMove);
  EXPECT_EQ(move.target, (PixelPoint{14, 10}));
  EXPECT_TRUE(move.draw);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reader.Next({14, 10}).kind, display::TurtleCommand::Kind::kBad);
    // The blank before M5 is still there, so a second call starts from the same place and fails in
    // the same way.
    EXPECT_EQ(reader.rest(), " M5 R1");
  }
}

}  // namespace
