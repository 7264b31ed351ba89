#include "display/text/number_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "display/portability.h"

namespace display {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The parts of the number at the start of a line, each a piece of the line. An exponent counts
// only with digits after its letter and sign, so `exponent_digits` is empty for "1e" or "1e-".
struct NumberParts {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool negative_exponent = false;
  std::string_view exponent_digits;
};

// The exponent that may follow the digits at `i`: its letter, an optional sign and its digits.
void ScanExponent(std::string_view line, std::size_t i, NumberParts& parts) {
  if (i >= line.size() || !IsExponentLetter(line[i])) return;
  const std::size_t sign = i + 1;
  std::size_t sign_end = sign;
  if (sign < line.size() && (line[sign] == '+' || line[sign] == '-')) sign_end = sign + 1;
  const std::size_t end = SkipDigits(line, sign_end);
  if (end == sign_end) return;
  parts.negative_exponent = line.substr(sign, sign_end - sign) == "-";
  parts.exponent_digits = line.substr(sign_end, end - sign_end);
}

// Scans the longest prefix of the line that reads as a number, after leading blanks, tabs and line
// feeds. Nothing when there is no digit before the exponent.
std::optional<NumberParts> ScanNumber(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t\n");
  if (i == std::string_view::npos) return std::nullopt;
  NumberParts parts;
  if (line[i] == '+' || line[i] == '-') parts.negative = line[i++] == '-';
  const std::size_t integer_begin = i;
  i = SkipDigits(line, i);
  parts.integer_digits = line.substr(integer_begin, i - integer_begin);
  if (i < line.size() && line[i] == '.') {
    const std::size_t fraction_begin = i + 1;
    i = SkipDigits(line, fraction_begin);
    parts.fraction_digits = line.substr(fraction_begin, i - fraction_begin);
  }
  if (parts.integer_digits.empty() && parts.fraction_digits.empty()) return std::nullopt;
  ScanExponent(line, i, parts);
  return parts;
}

// The magnitude in the one form the standard conversion reads: digits[.digits][e[-]digits].
std::string PlainForm(const NumberParts& parts) {
  std::string number(parts.integer_digits.empty() ? "0" : parts.integer_digits);
  if (!parts.fraction_digits.empty()) number.append(".").append(parts.fraction_digits);
  if (!parts.exponent_digits.empty()) {
    number.append("e");
    if (parts.negative_exponent) number.append("-");
    number.append(parts.exponent_digits);
  }
  return number;
}

// The magnitude of a non-zero number out of the float range: an infinity beyond the largest float,
// a zero below half the smallest subnormal. Which one it is follows from the power of ten of the
// leading non-zero digit of its plain form.
float OutOfRangeMagnitude(std::string_view plain, const NumberParts& parts) {
  const std::string_view mantissa = plain.substr(0, plain.find('e'));
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_not_of("0.");
  std::int64_t power = leading < point ? static_cast<std::int64_t>(point - leading - 1)
                                       : -static_cast<std::int64_t>(leading - point);
  // Saturating at 10^9 keeps the sum safe, and its sign right for any mantissa shorter than 10^9
  // digits.
  std::int64_t exponent = 0;
  for (char c : parts.exponent_digits) {
    exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
  }
  power += parts.negative_exponent ? -exponent : exponent;
  return power > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace

float ReadNumber(std::string_view line) {
  const std::optional<NumberParts> parts = ScanNumber(line);
  if (!parts) return 0;
  // Correctly rounded to a float by the standard conversion.
  const std::string plain = PlainForm(*parts);
  float magnitude = 0;
  if (ReadFloat(plain.data(), plain.data() + plain.size(), magnitude) ==
      std::errc::result_out_of_range) {
    magnitude = OutOfRangeMagnitude(plain, *parts);
  }
  return parts->negative ? -magnitude : magnitude;
}

}  // namespace display
