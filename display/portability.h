#pragma once

// The few standard-library facilities that not every C++ library of the program's targets has
// yet, behind one name each, so that the rest of the services never depends on them directly.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace display {

// The bits of a float as an unsigned integer (std::bit_cast, which some libraries lack).
inline std::uint32_t FloatBits(float value) {
  static_assert(sizeof(float) == sizeof(std::uint32_t));
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Reads a decimal number in the plain form [digits][.[digits]][e[-]digits] (at least one digit
// before the exponent; the whole of [first, last)), correctly rounded to the nearest float, ties
// to even, with exact arithmetic on big integers. Sets `value` and returns std::errc{} when the
// result is in range. Returns std::errc::result_out_of_range, leaving `value` as it was, when the
// rounded result is not a finite float (the magnitude is at least the largest float plus half
// its last place, 2^128 - 2^103) or when a number that is not zero rounds to zero (its magnitude
// is at most half the smallest subnormal, 2^-150); std::errc::invalid_argument when the text is
// not in the plain form. The same as std::from_chars for these texts, bit for bit: it is what
// ReadFloat uses where the C++ library has no std::from_chars for float, and it is built
// everywhere so that the tests compare the two.
std::errc ReadPlainFloat(const char* first, const char* last, float& value);

// Reads a decimal number in the plain form above, correctly rounded to the nearest float, with
// the results of ReadPlainFloat: std::from_chars where the C++ library has it for float (its
// feature macro __cpp_lib_to_chars), ReadPlainFloat elsewhere.
inline std::errc ReadFloat(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value).ec;
#else
  return ReadPlainFloat(first, last, value);
#endif
}

}  // namespace display
