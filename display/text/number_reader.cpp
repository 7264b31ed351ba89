#include "display/text/number_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "display/portability.h"

namespace display {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits; returns where it ends.
std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

}  // namespace

float ReadNumber(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t\n");
  if (i == std::string_view::npos) return 0;

  bool negative = false;
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';

  const std::size_t integer_begin = i;
  i = SkipDigits(line, i);
  const std::string_view integer_digits = line.substr(integer_begin, i - integer_begin);
  std::string_view fraction_digits;
  if (i < line.size() && line[i] == '.') {
    const std::size_t fraction_begin = i + 1;
    i = SkipDigits(line, fraction_begin);
    fraction_digits = line.substr(fraction_begin, i - fraction_begin);
  }
  if (integer_digits.empty() && fraction_digits.empty()) return 0;

  // The exponent counts only with digits after its letter and sign; "1e" reads as 1.
  std::string_view exponent_sign;
  std::string_view exponent_digits;
  if (i < line.size() && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
    std::size_t j = i + 1;
    std::size_t sign_end = j;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) sign_end = j + 1;
    const std::size_t end = SkipDigits(line, sign_end);
    if (end > sign_end) {
      exponent_sign = line.substr(j, sign_end - j);
      exponent_digits = line.substr(sign_end, end - sign_end);
    }
  }

  // The number in the one form the standard conversion reads, correctly rounded to a float.
  std::string number(integer_digits.empty() ? "0" : integer_digits);
  if (!fraction_digits.empty()) number.append(".").append(fraction_digits);
  if (!exponent_digits.empty()) {
    number.append("e");
    if (exponent_sign == "-") number.append("-");
    number.append(exponent_digits);
  }
  float magnitude = 0;
  if (ReadFloat(number.data(), number.data() + number.size(), magnitude) ==
      std::errc::result_out_of_range) {
    // Out of range: beyond the largest float or below half the smallest subnormal. Which one it
    // is follows from the power of ten of the leading non-zero digit (the number is not zero, or
    // it would not be out of range).
    const std::string_view mantissa = std::string_view(number).substr(0, number.find('e'));
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t leading = mantissa.find_first_not_of("0.");
    std::int64_t power = leading < point ? static_cast<std::int64_t>(point - leading - 1)
                                         : -static_cast<std::int64_t>(leading - point);
    // Saturating at 10^9 keeps the sum safe, and its sign right for any mantissa shorter than
    // 10^9 digits.
    std::int64_t exponent = 0;
    for (char c : exponent_digits) {
      exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    }
    power += exponent_sign == "-" ? -exponent : exponent;
    magnitude = power > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace display
