#include "display/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "display/display.h"
#include "frontends/headless/headless.h"
#include "tests/support/text_cells.h"

namespace {

using display::FormatNumber;

struct Case {
  const char* picture;
  float value;
  const char* field;
};

void ExpectFields(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.picture << "\" " << c.value);
    EXPECT_EQ(FormatNumber(c.picture, c.value), std::optional<std::string>(c.field));
  }
}

TEST(FormatNumber, ThePicturesOfTheInstrument) {
  ExpectFields({{"######", 999, "   999"},
                {"######", 999.5f, "  1000"},
                {"###.#", 1, "  1.0"},
                {"###.#", 1.25f, "  1.3"},
                {"###.#", 12.345f, " 12.3"},
                {"###.#", 199.999f, "200.0"},
                {"####", 2.5f, "   3"},
                {"####", 150, " 150"},
                {"###", 0.4f, "  0"},
                {"###", 999.4f, "999"},
                {"###", 999.5f, "%1000"}});
}

// The readouts print the frequency in hertz below 1000, else in kilohertz, and the amplitude in
// volts from 1 up, else in millivolts; the derived number is rounded to single precision.
std::string FrequencyReadout(float hz) {
  if (hz < 1000) return *FormatNumber("######", hz) + " Hz";
  return *FormatNumber("###.#", static_cast<float>(double{hz} / 1000)) + " KHz";
}

std::string AmplitudeReadout(float vpp) {
  if (vpp >= 1) return *FormatNumber("####", vpp) + " Vpp";
  return *FormatNumber("###", static_cast<float>(1000 * double{vpp})) + " mVpp";
}

TEST(FormatNumber, TheReadouts) {
  const std::pair<float, const char*> frequencies[] = {
      {1, "     1 Hz"},     {999, "   999 Hz"},   {999.4f, "   999 Hz"}, {999.5f, "  1000 Hz"},
      {1000, "  1.0 KHz"},  {1050, "  1.0 KHz"},  {1051, "  1.1 KHz"},   {1250, "  1.3 KHz"},
      {12345, " 12.3 KHz"}, {99999, "100.0 KHz"}, {200000, "200.0 KHz"}};
  for (auto [hz, readout] : frequencies) EXPECT_EQ(FrequencyReadout(hz), readout) << hz;
  const std::pair<float, const char*> amplitudes[] = {
      {150, " 150 Vpp"},     {2.5f, "   3 Vpp"},    {1, "   1 Vpp"},
      {0.999f, "999 mVpp"},  {0.5f, "500 mVpp"},    {0.005f, "  5 mVpp"},
      {0.0005f, "  1 mVpp"}, {0.0004f, "  0 mVpp"}, {0.9995f, "%1000 mVpp"}};
  for (auto [vpp, readout] : amplitudes) EXPECT_EQ(AmplitudeReadout(vpp), readout) << vpp;
}

TEST(FormatNumber, SignsZerosAndOverflow) {
  ExpectFields({
      {"###", -5, " -5"},
      {"###", -99, "-99"},
      {"###", -100, "%-100"},
      {"###", -0.4f, " -0"},  // negative, though it rounds to zero
      {"###", -0.0f, "  0"},
      {"#.#", -0.4f, "-.4"},  // the sign takes the only integer position
      {"#", -1, "%-1"},
      {"#", 9.5f, "%10"},
      {"###.##", 0.125f, "  0.13"},  // exact halves go away from zero
      {"###.##", -0.125f, " -0.13"},
      {"###.##", 0.375f, "  0.38"},
      {"###.##", 1.005f, "  1.00"},  // held as 1.00499999523...
      {"##.#", 123.25f, "%123.3"},
      {".##", 0.25f, ".25"},
      {".##", 1.5f, "%1.50"},
      {".#", -0.25f, "%-0.3"},
      {"##.", 2.5f, " 3."},
      {"#.###", 0.0005f, "0.001"},
      {"#.###", 0.0004999f, "0.000"},
      {"###", 3.4028235e38f, "%340282346638528859811704183484516925440"},
      {"#.#####################################################",
       std::numeric_limits<float>::denorm_min(),
       "0.00000000000000000000000000000000000000000000140129846"},
      {"##########", 16777215, "  16777215"},
  });
}

TEST(FormatNumber, ValuesWithoutDigits) {
  ExpectFields({{"###", std::numeric_limits<float>::infinity(), "%INF"},
                {"###", -std::numeric_limits<float>::infinity(), "%-INF"},
                {"###.#", std::numeric_limits<float>::quiet_NaN(), "%NAN"}});
}

TEST(FormatNumber, OtherShapesAreNoPicture) {
  for (const char* picture : {"", ".", "#,#", "##.#.#", "abc", "# #", "#.#x", "x###", "$##"}) {
    EXPECT_EQ(FormatNumber(picture, 1), std::nullopt) << '"' << picture << '"';
  }
}

// Against a reference that rounds in long double, which holds every float times 10^3 exactly
// below 10^15 and rounds halves away from zero.
TEST(FormatNumber, RoundsLikeExactArithmetic) {
  std::mt19937 random(4);
  std::uniform_real_distribution<float> exponent(-10, 15);
  for (int decimals = 0; decimals <= 3; ++decimals) {
    const std::string picture = std::string(20, '#') + (decimals ? "." : "") +
                                std::string(static_cast<std::size_t>(decimals), '#');
    for (int i = 0; i < 20000; ++i) {
      float value = std::pow(10.0f, exponent(random)) * (random() % 2 ? 1.0f : -1.0f);
      // Every other value an exact half at this number of decimals.
      if (i % 2) value = std::ldexp(static_cast<float>(random() % (1 << 20) | 1), -(decimals + 1));
      const long double scaled = std::fabs(static_cast<long double>(value)) *
                                 std::pow(10.0L, static_cast<long double>(decimals));
      const auto reference = static_cast<unsigned long long>(std::round(scaled));
      std::string digits = *FormatNumber(picture, value);
      SCOPED_TRACE(testing::Message() << picture << ' ' << value << " -> " << digits);
      ASSERT_EQ(digits.size(), picture.size());
      ASSERT_EQ(digits.find('-') != std::string::npos, value < 0);
      std::erase_if(digits, [](char c) { return c == ' ' || c == '-' || c == '.'; });
      ASSERT_EQ(std::stoull(digits), reference);
    }
  }
}

// Up to 17 decimals and from tiny magnitudes to products near 2^64, where word arithmetic gives
// way to exact digit strings: the same reference, which holds a float times 10^17 exactly (24
// mantissa bits and 17 factors of 5 need 64 bits).
TEST(FormatNumber, RoundsLikeExactArithmeticAtEveryWidth) {
  std::mt19937 random(7);
  for (int decimals = 0; decimals <= 17; ++decimals) {
    const std::string picture = std::string(21, '#') + (decimals ? "." : "") +
                                std::string(static_cast<std::size_t>(decimals), '#');
    // Magnitudes from 2^-70 up to where the scaled value nears 2^64.
    std::uniform_real_distribution<float> exponent(-70,
                                                   63.9f - 3.33f * static_cast<float>(decimals));
    long double power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    for (int i = 0; i < 4000; ++i) {
      float value = std::exp2(exponent(random));
      // Every other value an exact half at this number of decimals, odd times 2^-(d + 1), below
      // 2^(24 - d - 1).
      if (i % 2) value = std::ldexp(static_cast<float>(random() % (1 << 23) | 1), -(decimals + 1));
      const long double scaled = static_cast<long double>(value) * power;
      const auto reference = static_cast<unsigned long long>(std::round(scaled));
      std::string digits = *FormatNumber(picture, value);
      SCOPED_TRACE(testing::Message() << picture << ' ' << value << " -> " << digits);
      ASSERT_EQ(digits.size(), picture.size());
      std::erase_if(digits, [](char c) { return c == ' ' || c == '.'; });
      ASSERT_EQ(std::stoull(digits), reference);
    }
  }
}

TEST(PrintFormatted, PrintsTheFieldAsText) {
  frontends::HeadlessFrontend frontend;
  display::UseFrontend(&frontend);
  display::SetGraphicsMode();
  display::SetCursor(12, 71);
  display::PrintFormatted("###.#", 1.25f);
  EXPECT_EQ(testing_support::CellText(12, 71, 6), "  1.3 ");
  // The overflowing field is five characters and does not fit at column 78.
  display::SetCursor(12, 78);
  display::PrintFormatted("###", 999.5f);
  EXPECT_EQ(testing_support::CellText(13, 1, 6), "%1000 ");
  EXPECT_EQ(testing_support::CellText(12, 78, 3), "   ");
  testing_support::ExpectIllegalCall([] { display::PrintFormatted("#,#", 1); });
}

}  // namespace
