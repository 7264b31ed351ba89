#pragma once

// The few standard-library facilities that not every C++ library of the program's targets has
// yet, behind one name each, so that the rest of the services never depends on them directly.

#include <charconv>
#include <cstdint>
#include <cstring>

namespace display {

// The bits of a float as an unsigned integer (std::bit_cast, which some libraries lack).
inline std::uint32_t FloatBits(float value) {
  static_assert(sizeof(float) == sizeof(std::uint32_t));
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Reads a decimal number in the plain form [digits][.digits][e[-]digits], correctly rounded to
// the nearest float (std::from_chars for float, which some libraries lack). Sets `value` and
// returns std::errc{} when it is in range, std::errc::result_out_of_range when its magnitude is
// beyond the float range or below half the smallest subnormal.
inline std::errc ReadFloat(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value).ec;
}

}  // namespace display
