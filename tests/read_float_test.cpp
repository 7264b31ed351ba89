// The float reader built for C++ libraries without std::from_chars for float, against
// std::from_chars itself (or, where the library lacks it, the C library's strtof): the same
// result, bit for bit, and the same verdict on the range, for millions of numbers in the plain
// form the entry line hands it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "display/portability.h"

namespace {

// Left in `value` by a reader that does not set it.
constexpr float kUntouched = -12345.0f;

struct Reading {
  std::errc ec;
  std::uint32_t bits;
  bool operator==(const Reading&) const = default;
};

// The C++ library's own reader: std::from_chars where the library has it for float. Where it
// has not (the web page's), the C library's strtof, correctly rounded too, with the range verdict
// of std::from_chars: out of range, the value left as it was, when the result is not finite or
// is zero for a number that is not.
Reading Native(const std::string& text) {
  float value = kUntouched;
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Every text here is a number from its first character to its last.
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return {ec, display::FloatBits(value)};
#else
  char* end = nullptr;
  const float read = std::strtof(text.c_str(), &end);
  EXPECT_EQ(end, text.c_str() + text.size()) << text;
  const bool nonzero = text.find_first_of("123456789") < text.find('e');
  if (std::isinf(read) || (read == 0 && nonzero)) {
    return {std::errc::result_out_of_range, display::FloatBits(value)};
  }
  return {std::errc{}, display::FloatBits(read)};
#endif
}

Reading Portable(const std::string& text) {
  float value = kUntouched;
  const std::errc ec = display::ReadPlainFloat(text.data(), text.data() + text.size(), value);
  return {ec, display::FloatBits(value)};
}

// Compares the two readers on every text; stops the test at the first few differences.
class Comparison {
 public:
  void Check(const std::string& text) {
    ++count_;
    const Reading native = Native(text);
    const Reading portable = Portable(text);
    if (native == portable) return;
    ADD_FAILURE() << "\"" << text << "\": std::from_chars " << static_cast<int>(native.ec)
                  << " bits 0x" << std::hex << native.bits << ", ReadPlainFloat "
                  << static_cast<int>(portable.ec) << " bits 0x" << portable.bits;
    ASSERT_LT(++failures_, 10) << "too many differences";
  }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  int failures_ = 0;
};

// The exact decimal expansion of significand * 2^exponent, in plain form.
std::string ExactDecimal(std::uint64_t significand, int exponent) {
  // Decimal digits, least significant first.
  std::vector<int> digits;
  for (std::uint64_t n = significand; n != 0; n /= 10) digits.push_back(static_cast<int>(n % 10));
  if (digits.empty()) return "0";
  const auto multiply = [&digits](int factor) {
    int carry = 0;
    for (int& d : digits) {
      const int product = d * factor + carry;
      d = product % 10;
      carry = product / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  };
  // m * 2^-k = m * 5^k / 10^k.
  int point = 0;
  for (int i = 0; i < exponent; ++i) multiply(2);
  for (int i = 0; i < -exponent; ++i) {
    multiply(5);
    ++point;
  }
  std::string text;
  for (std::size_t i = digits.size(); i-- > 0;) {
    text += static_cast<char>('0' + digits[i]);
    if (point > 0 && i == static_cast<std::size_t>(point)) text += '.';
  }
  if (point >= static_cast<int>(digits.size())) {
    text = "0." + std::string(point - digits.size(), '0') + text;
  }
  return text;
}

// A positive finite float as its significand and the exponent of its last place.
struct Parts {
  std::uint64_t significand;
  int exponent;
};

Parts Split(std::uint32_t bits) {
  const int field = static_cast<int>(bits >> 23);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000u, field - 150};
}

// The number halfway between the float with these bits and the next one up.
std::string Halfway(std::uint32_t bits) {
  const Parts parts = Split(bits);
  return ExactDecimal(parts.significand * 2 + 1, parts.exponent - 1);
}

// Variants of a decimal text that lie just below and just above it, and the text cut short.
std::vector<std::string> Neighbours(const std::string& text) {
  std::vector<std::string> out;
  const std::string with_point = text.find('.') == std::string::npos ? text + "." : text;
  out.push_back(with_point + "0000000000000000000001");
  out.push_back(with_point + "999999999999999999999");
  // The last digit one lower, unless that would borrow.
  if (text.back() > '0' && text.back() <= '9') {
    std::string lower = text;
    --lower.back();
    out.push_back(lower);
    out.push_back(lower + (text.find('.') == std::string::npos ? ".9999999" : "9999999"));
  }
  if (text.size() > 12) out.push_back(text.substr(0, text.size() - 5));
  return out;
}

std::string RandomDigits(std::mt19937_64& random, std::size_t count) {
  std::string digits(count, '0');
  for (char& c : digits) c = static_cast<char>('0' + random() % 10);
  return digits;
}

// A plain-form number with these digits and the point after `point` of them (0: before all of
// them, written with or without a leading 0; digits.size(): no fraction), then an exponent.
std::string PlainForm(std::mt19937_64& random, const std::string& digits, std::size_t point,
                      std::int64_t exponent, bool with_exponent) {
  std::string text = digits.substr(0, point);
  if (text.empty() && random() % 2 == 0) text = "0";
  if (point < digits.size()) text += "." + digits.substr(point);
  if (with_exponent) text += "e" + std::to_string(exponent);
  return text;
}

TEST(ReadPlainFloat, ChosenTexts) {
  Comparison comparison;
  const char* texts[] = {
      "0",
      "0.0",
      "000",
      ".0",
      "0.",
      "0e0",
      "0e-999999999999",
      "0e999999999999",
      "00012.5000",
      "1",
      "1.",
      ".5",
      "5.e3",
      "1e0",
      "1e-0",
      "1e38",
      "1e39",
      "1e-45",
      "1e-46",
      "1e-47",
      "3.4028234e38",
      "3.4028235e38",
      "3.4028236e38",
      "340282356779733661637539395458142568448",
      "340282356779733661637539395458142568447.99999",
      "1.4012984e-45",
      "7.006492321624085e-46",
      "7.006492321624086e-46",
      "7.0064923216240853e-46",
      "1e99999999999999999999",
      "1e-99999999999999999999",
      "123456789012345678901234567890",
      "0.1",
      "0.2",
      "0.3",
      "16777216",
      "16777217",
      "16777218",
      "16777219",
      "33554433",
      "2500",
      "150",
      "200000",
      "1.17549435e-38",
      "1.1754942e-38",
      "1.175494e-38",
      "9999999999999999999999999999999999999",
  };
  for (const char* text : texts) comparison.Check(text);
}

TEST(ReadPlainFloat, EveryHalfwayPointAndItsNeighbours) {
  Comparison comparison;
  std::mt19937_64 random(1);
  std::vector<std::uint32_t> floats;
  // The edges: the smallest subnormals, the subnormal-normal boundary, the powers of two, the
  // largest floats; then floats at random over the whole range.
  for (std::uint32_t bits = 0; bits < 64; ++bits) floats.push_back(bits);
  for (std::uint32_t bits = 0x7FFFC0; bits < 0x800040; ++bits) floats.push_back(bits);
  for (std::uint32_t field = 1; field < 255; ++field) {
    floats.push_back(field << 23);
    floats.push_back((field << 23) - 1);
  }
  for (std::uint32_t bits = 0x7F7FFFC0; bits < 0x7F800000; ++bits) floats.push_back(bits);
  for (int i = 0; i < 60'000; ++i)
    floats.push_back(static_cast<std::uint32_t>(random() % 0x7F800000));
  for (const std::uint32_t bits : floats) {
    const Parts parts = Split(bits);
    const std::string exact = ExactDecimal(parts.significand, parts.exponent);
    const std::string halfway = Halfway(bits);
    for (const std::string& text : {exact, halfway}) {
      comparison.Check(text);
      for (const std::string& near : Neighbours(text)) comparison.Check(near);
    }
  }
  // Half the smallest subnormal and the largest float plus half its last place, which round to
  // zero and to infinity: both out of range, as is everything beyond.
  EXPECT_EQ(Portable(ExactDecimal(1, -150)).ec, std::errc::result_out_of_range);
  EXPECT_EQ(Portable(Halfway(0x7F7FFFFF)).ec, std::errc::result_out_of_range);
  EXPECT_GT(comparison.count(), 500'000u);
}

TEST(ReadPlainFloat, RandomShortNumbers) {
  Comparison comparison;
  std::mt19937_64 random(2);
  for (int i = 0; i < 1'500'000; ++i) {
    const std::string digits = RandomDigits(random, 1 + random() % 12);
    const std::size_t point = random() % (digits.size() + 1);
    const auto exponent = static_cast<std::int64_t>(random() % 110) - 60;
    comparison.Check(PlainForm(random, digits, point, exponent, random() % 4 != 0));
  }
}

TEST(ReadPlainFloat, RandomLongNumbersNearTheLimits) {
  Comparison comparison;
  std::mt19937_64 random(3);
  // Lengths up to past the reader's cut; leading powers around both ends of the range and
  // everywhere between.
  for (int i = 0; i < 200'000; ++i) {
    const std::size_t length = i % 50 == 0 ? 790 + random() % 30 : 13 + random() % 120;
    std::string digits = RandomDigits(random, length);
    if (random() % 3 == 0) digits.insert(0, std::string(random() % 20, '0'));
    if (random() % 5 == 0) digits.append(std::string(random() % 30, random() % 2 ? '0' : '9'));
    const std::size_t point = random() % (digits.size() + 1);
    const std::int64_t leading_targets[] = {38, 39, -45, -46, -47, -38, -39, 0};
    const std::int64_t leading = random() % 2 == 0
                                     ? leading_targets[random() % std::size(leading_targets)]
                                     : static_cast<std::int64_t>(random() % 90) - 48;
    // The power of ten of the first digit, before the exponent, is point - 1 (leading zeros
    // aside); the exponent brings it to the target.
    const std::int64_t exponent = leading - (static_cast<std::int64_t>(point) - 1);
    comparison.Check(PlainForm(random, digits, point, exponent, true));
  }
}

TEST(ReadPlainFloat, RefusesWhatIsNotThePlainForm) {
  const char* texts[] = {"",   ".",     "e5", ".e5", "1e",   "1e-", "1e+5", "1E5", "+1",
                         "-1", "1.2.3", "1 ", " 1",  "1e5x", "inf", "nan",  "0x10"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    float value = kUntouched;
    const std::string t = text;
    EXPECT_EQ(display::ReadPlainFloat(t.data(), t.data() + t.size(), value),
              std::errc::invalid_argument);
    EXPECT_EQ(value, kUntouched);
  }
}

}  // namespace
