#include "display/text/number_format.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "display/display.h"
#include "display/errors.h"
#include "display/portability.h"

namespace display {

namespace {

struct NumericPicture {
  std::size_t integer_positions = 0;
  bool point = false;
  std::size_t decimals = 0;
};

std::optional<NumericPicture> ParsePicture(std::string_view text) {
  NumericPicture picture;
  std::size_t i = 0;
  while (i < text.size() && text[i] == '#') ++i;
  picture.integer_positions = i;
  if (i < text.size() && text[i] == '.') {
    picture.point = true;
    for (++i; i < text.size() && text[i] == '#'; ++i) ++picture.decimals;
  }
  if (i != text.size() || picture.integer_positions + picture.decimals == 0) return std::nullopt;
  return picture;
}

// Multiplies a decimal number, most significant digit first, by a small factor.
void MultiplyDigits(std::string& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int product = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
}

// Adds one to a decimal number, most significant digit first.
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// A finite, non-negative float exactly as a decimal: the value is digits / 10^scale. A float is
// m * 2^e with an integer m, and 2^-k = 5^k / 10^k, so no digit is ever lost.
struct ExactDecimal {
  std::string digits;
  std::size_t scale = 0;
};

// A finite, non-negative float as m * 2^e, m below 2^24.
struct BinaryParts {
  std::uint32_t mantissa;
  int exponent;
};

BinaryParts PartsOf(float magnitude) {
  const auto bits = FloatBits(magnitude);
  const int biased_exponent = static_cast<int>((bits >> 23) & 0xFF);
  if (biased_exponent == 0) return {bits & 0x7FFFFF, -149};
  return {(bits & 0x7FFFFF) | 0x800000, biased_exponent - 150};
}

ExactDecimal ToExactDecimal(float magnitude) {
  const auto [mantissa, exponent] = PartsOf(magnitude);
  ExactDecimal exact{std::to_string(mantissa)};
  for (int i = 0; i < exponent; ++i) MultiplyDigits(exact.digits, 2);
  for (int i = 0; i < -exponent; ++i) MultiplyDigits(exact.digits, 5);
  exact.scale = exponent < 0 ? static_cast<std::size_t>(-exponent) : 0;
  return exact;
}

// The magnitude times 10^decimals rounded to an integer, exact halves away from zero, in 64-bit
// arithmetic where it holds the exact product: a float is m * 2^e with m below 2^24, so m * 10^d
// fits for up to 12 decimals, and m * 2^e itself for e up to 40. Nothing otherwise (more decimals
// or a larger product): the digit strings below take those; every readout fits.
std::optional<std::uint64_t> RoundInWords(float magnitude, std::size_t decimals) {
  constexpr std::size_t kMostDecimals = 12;
  if (decimals > kMostDecimals) return std::nullopt;
  std::uint64_t power = 1;
  for (std::size_t i = 0; i < decimals; ++i) power *= 10;
  const auto [m, exponent] = PartsOf(magnitude);
  const std::uint64_t mantissa = m;
  if (exponent >= 0) {
    if (exponent > 40) return std::nullopt;
    const std::uint64_t whole = mantissa << exponent;
    if (whole > std::numeric_limits<std::uint64_t>::max() / power) return std::nullopt;
    return whole * power;
  }
  // magnitude * 10^d = m * 10^d / 2^k: the quotient, one more when the remainder is at least one
  // half. From k = 64 on the quotient is 0, and m * 10^d, below 2^64, is at least one half only
  // when k is 64 and its top bit is set.
  const int k = -exponent;
  const std::uint64_t scaled = mantissa * power;
  if (k >= 64) return k == 64 && (scaled >> 63) != 0 ? 1 : 0;
  const std::uint64_t quotient = scaled >> k;
  const std::uint64_t remainder = scaled & ((std::uint64_t{1} << k) - 1);
  return quotient + (remainder >= (std::uint64_t{1} << (k - 1)) ? 1 : 0);
}

// The magnitude times 10^decimals rounded to an integer, exact halves away from zero. Only the
// first digit dropped decides: at 5 or more the remainder is at least one half.
std::string RoundToDecimals(float magnitude, std::size_t decimals) {
  if (const std::optional<std::uint64_t> rounded = RoundInWords(magnitude, decimals)) {
    return std::to_string(*rounded);
  }
  ExactDecimal exact = ToExactDecimal(magnitude);
  if (decimals >= exact.scale) return exact.digits + std::string(decimals - exact.scale, '0');
  const std::size_t dropped = exact.scale - decimals;
  if (dropped > exact.digits.size()) return "0";
  std::string kept = exact.digits.substr(0, exact.digits.size() - dropped);
  if (exact.digits[exact.digits.size() - dropped] >= '5') IncrementDigits(kept);
  return kept.empty() ? "0" : kept;
}

}  // namespace

std::optional<std::string> FormatNumber(std::string_view picture_text, float value) {
  const std::optional<NumericPicture> picture = ParsePicture(picture_text);
  if (!picture) return std::nullopt;
  if (std::isnan(value)) return "%NAN";
  if (std::isinf(value)) return value < 0 ? "%-INF" : "%INF";

  const bool negative = value < 0;
  std::string rounded = RoundToDecimals(std::fabs(value), picture->decimals);
  if (rounded.size() <= picture->decimals) {
    rounded.insert(0, picture->decimals + 1 - rounded.size(), '0');
  }
  std::string integer_digits = rounded.substr(0, rounded.size() - picture->decimals);
  integer_digits.erase(0, integer_digits.find_first_not_of('0'));
  std::string fraction;
  if (picture->point) fraction = "." + rounded.substr(rounded.size() - picture->decimals);
  const std::string sign = negative ? "-" : "";

  // The sign takes one of the integer positions; what is left holds the integer digits.
  const std::size_t sign_width = negative ? 1 : 0;
  const std::size_t positions =
      picture->integer_positions >= sign_width ? picture->integer_positions - sign_width : 0;
  if (integer_digits.size() > positions || picture->integer_positions < sign_width) {
    return "%" + sign + (integer_digits.empty() ? "0" : integer_digits) + fraction;
  }
  if (integer_digits.empty() && positions >= 1) integer_digits = "0";
  return std::string(positions - integer_digits.size(), ' ') + sign + integer_digits + fraction;
}

std::string FormattedText(std::string_view picture, float value) {
  std::optional<std::string> field = FormatNumber(picture, value);
  // A picture without digit positions, or with anything but "#" and one ".", is not a picture.
  if (!field) Fail(kIllegalFunctionCall);
  return std::move(*field);
}

void PrintFormatted(std::string_view picture, float value) {
  PrintText(FormattedText(picture, value));
}

}  // namespace display
