// Whatever is typed, a session ends normally, the instrument's invariants hold after every
// command, and an entry that its range check rejects leaves the state and the screen as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/instrument.h"
#include "app/state.h"
#include "display/program.h"
#include "tests/support/invariants.h"
#include "tests/support/same_picture.h"
#include "tests/support/testing.h"

namespace {

using std::string_literals::operator""s;
using testing_support::CheckingFrontend;
using testing_support::Pixels;

// The keys of a typed entry: the command letter, the characters, Enter.
std::deque<std::string> Entry(char command, std::string_view typed) {
  std::deque<std::string> keys{std::string(1, command)};
  for (char c : typed) keys.emplace_back(1, c);
  keys.emplace_back("\r");
  return keys;
}

display::Outcome RunChecked(CheckingFrontend& frontend) {
  return display::RunProgram(frontend, app::RunInstrument);
}

display::Surface ScreenAfter(std::deque<std::string> keys) {
  CheckingFrontend frontend(std::move(keys));
  EXPECT_EQ(RunChecked(frontend).ending, display::Ending::kSessionEnded);
  return Pixels();
}

// An entry longer than the screen area runs on over the panel on rows 7 to 10 of the text grid,
// and nothing paints over that until F1 rebuilds the panel: those rows beside the screen area.
bool InOverrun(int x, int y) {
  return y >= 6 * 16 && y < 10 * 16 &&
         (x < testing_support::kAreaLeft || x > testing_support::kAreaRight);
}

TEST(BadInput, EntriesEndNormallyAndOnlyNumbersInRangeChangeTheState) {
  // The line holds 255 bytes: these end in "150" at the 255th, and whatever is typed after it is
  // dropped.
  const std::string full_line = std::string(252, '0') + "150";
  const std::string overlong = full_line + std::string(45, '9');
  struct Case {
    std::string typed;
    float value;          // what the entry reads as
    std::string same_as;  // an entry of the same effect; the empty one is rejected
  } cases[] = {
      // Beyond the float range, below its smallest subnormal, no number at all: all rejected.
      {"1e39", INFINITY, ""},
      {"-1e39", -INFINITY, ""},
      {"1e-46", 0, ""},
      {"nan", 0, ""},
      {"inf", 0, ""},
      {"--5", 0, ""},
      {".", 0, ""},
      {"+", 0, ""},
      // An exponent without digits is no exponent.
      {"1e", 1, "1"},
      {full_line, 150, "150"},
      {overlong, 150, "150"},
  };
  for (const Case& c : cases) {
    for (char command : {'F', 'T'}) {
      SCOPED_TRACE(std::string(1, command) + " " + c.typed.substr(0, 12) +
                   (c.typed.size() > 12 ? "... (" + std::to_string(c.typed.size()) + ")" : ""));
      CheckingFrontend frontend(Entry(command, c.typed));
      EXPECT_EQ(RunChecked(frontend).ending, display::Ending::kSessionEnded);
      EXPECT_EQ(frontend.broken(), "");
      EXPECT_EQ(command == 'F' ? app::TypedFrequency : app::TypedAmplitude, c.value);
      if (c.same_as.empty()) {
        EXPECT_EQ(app::FrequencyHz, 1000);
        EXPECT_EQ(app::AmplitudeVpp, 1);
      }
      const float frequency = app::FrequencyHz, amplitude = app::AmplitudeVpp;
      const display::Surface screen = Pixels();
      const display::Surface expected = ScreenAfter(Entry(command, c.same_as));
      EXPECT_EQ(frequency, app::FrequencyHz);
      EXPECT_EQ(amplitude, app::AmplitudeVpp);
      Pixels() = screen;
      EXPECT_TRUE(testing_support::SameScreen(
          expected, c.typed.size() > 30 ? testing_support::IgnoredPixels(InOverrun) : nullptr));
    }
  }
}

// Every key a keyboard can give but Esc, which would end the session at its first press: a key
// of the instrument or of an entry as often as any other.
TEST(BadInput, TenThousandRandomKeys) {
  std::vector<std::string> keys_of_the_instrument = {
      "\0M"s, "\0K"s, "\0H"s, "\0P"s, "\0;"s, "F", "f", "T", "t", "\r", "\b", ".", "-", "+", "e"};
  for (char digit = '0'; digit <= '9'; ++digit) keys_of_the_instrument.emplace_back(1, digit);
  std::vector<std::string> any_key;
  for (int code = 1; code < 256; ++code) {
    if (code != 27) any_key.emplace_back(1, static_cast<char>(code));
  }
  for (int scan :
       {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) {
    any_key.push_back("\0"s + static_cast<char>(scan));
  }
  // The engine's sequence is fixed by the standard, so the script is the same everywhere.
  std::mt19937 random(20240601);
  std::deque<std::string> keys;
  for (int i = 0; i < 10000; ++i) {
    const std::vector<std::string>& from = random() % 2 == 0 ? keys_of_the_instrument : any_key;
    keys.push_back(from[random() % from.size()]);
  }
  CheckingFrontend frontend(keys);
  EXPECT_EQ(RunChecked(frontend).ending, display::Ending::kSessionEnded);
  EXPECT_EQ(frontend.keys_left(), 0u);
  EXPECT_EQ(frontend.broken(), "");
  EXPECT_GT(frontend.commands_run(), 0);
}

}  // namespace
