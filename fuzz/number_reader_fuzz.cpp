// The number of a typed line against the C library's own correctly rounded conversion of the same
// prefix.
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/text/number_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent that starts at line[i] in the form strtof reads, as "e", its sign and its digits;
// empty when there is none: no letter of an exponent there, or no digit after it.
std::string ExponentAt(std::string_view line, std::size_t i) {
  if (i >= line.size() || (line[i] != 'E' && line[i] != 'e' && line[i] != 'D' && line[i] != 'd')) {
    return "";
  }
  std::string exponent = "e";
  std::size_t j = i + 1;
  if (j < line.size() && (line[j] == '+' || line[j] == '-')) exponent += line[j++];
  const std::size_t first_digit = j;
  for (; j < line.size() && IsDigit(line[j]); ++j) exponent += line[j];
  if (j == first_digit) return "";
  return exponent;
}

// The prefix that reads as a number, in the form strtof reads: leading blanks, tabs and line feeds
// skipped, an optional sign, digits with at most one point, and an exponent only with its digits
// ("1e" is 1). Empty when there is no digit.
std::string NumberPrefix(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  std::string number;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) number += line[i++];
  std::size_t digits = 0;
  for (; i < line.size() && IsDigit(line[i]); ++i, ++digits) number += line[i];
  if (i < line.size() && line[i] == '.') {
    number += line[i++];
    for (; i < line.size() && IsDigit(line[i]); ++i, ++digits) number += line[i];
  }
  if (digits == 0) return "";
  return number + ExponentAt(line, i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const float value = display::ReadNumber(line);
  const std::string prefix = NumberPrefix(line);
  // Beyond the float range strtof gives an infinity of the sign, below its smallest subnormal a
  // zero of the sign, as the entry line does.
  const float expected = prefix.empty() ? 0.0f : std::strtof(prefix.c_str(), nullptr);
  FUZZ_CHECK(std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(expected));
  return 0;
}
