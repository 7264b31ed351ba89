#include <gtest/gtest.h>

#include <climits>

#include "display/display.h"
#include "display/errors.h"

namespace {

using namespace std::string_literals;

int ErrorOf(void (*call)()) {
  try {
    call();
  } catch (const display::FatalError& e) {
    return e.code;
  }
  return 0;
}

TEST(Substring, BytesFromAPositionCountedFromOne) {
  struct Case {
    std::string text;
    int start, count;
    std::string part;
  } cases[] = {
      {"Programa", 1, 1, "P"},
      {"Programa", 3, 4, "ogra"},
      {"Programa", 6, 100, "ama"},
      {"Programa", 8, 1, "a"},
      {"Programa", 9, 1, ""},
      {"Programa", INT_MAX, 1, ""},
      {"Programa", 2, 0, ""},
      {"Programa", 1, INT_MAX, "Programa"},
      {"", 1, 1, ""},
      {"\0M"s, 1, 1, "\0"s},
      {"\0M"s, 2, 1, "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.start) + " " + std::to_string(c.count));
    EXPECT_EQ(display::Substring(c.text, c.start, c.count), c.part);
  }
}

TEST(Substring, StartBelowOneOrNegativeCountIsIllegal) {
  EXPECT_EQ(ErrorOf([] { display::Substring("abc", 0, 1); }), display::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([] { display::Substring("abc", INT_MIN, 1); }), display::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([] { display::Substring("abc", 1, -1); }), display::kIllegalFunctionCall);
  // Even when the start lies beyond the end.
  EXPECT_EQ(ErrorOf([] { display::Substring("abc", 9, -1); }), display::kIllegalFunctionCall);
}

TEST(CharacterFromCode, OneByteForEachCode) {
  EXPECT_EQ(display::CharacterFromCode(0), "\0"s);
  EXPECT_EQ(display::CharacterFromCode(77), "M");
  EXPECT_EQ(display::CharacterFromCode(255), "\xFF");
  EXPECT_EQ(display::CharacterFromCode(0) + display::CharacterFromCode(59), "\0;"s);
  EXPECT_EQ(ErrorOf([] { display::CharacterFromCode(-1); }), display::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([] { display::CharacterFromCode(256); }), display::kIllegalFunctionCall);
}

}  // namespace
