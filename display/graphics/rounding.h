#pragma once

namespace display {

// Rounds to the nearest whole number, halves to the even neighbour, for |v| < 2^51. Adding and
// taking away 1.5 * 2^52 leaves no fraction bits, so the addition itself rounds in the default
// round-to-nearest-even mode; it is much cheaper than a library call on every mapped point.
// (Without fast-math options no compiler folds the pair away.)
inline double RoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + kShift) - kShift;
}

}  // namespace display
