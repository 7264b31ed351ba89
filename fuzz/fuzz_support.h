#pragma once

// What the fuzz targets share: a failed check stops the run with a message, so that libFuzzer
// keeps the input that caused it; and the whole-screen checks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/surface.h"

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace fuzz {

// The screen checks look at every pixel of every input. Their loops are left out of the coverage
// that steers the fuzzer (and so never inlined): they would cost most of its time and tell it
// nothing.
#define FUZZ_UNCOVERED __attribute__((no_sanitize("coverage"), noinline))

// Every pixel holds a colour 0..15.
FUZZ_UNCOVERED inline bool AllColours(const display::Surface& surface) {
  std::uint64_t bits = 0;
  const std::uint8_t* pixels = surface.data();
  for (int i = 0; i < display::Surface::kWidth * display::Surface::kHeight; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels + i, 8);
    bits |= eight;
  }
  return (bits & 0xF0F0F0F0F0F0F0F0) == 0;
}

// The two surfaces are the same outside the rectangle from (left, top) to (right, bottom),
// both included.
FUZZ_UNCOVERED inline bool SameOutside(const display::Surface& a, const display::Surface& b,
                                       int left, int top, int right, int bottom) {
  constexpr int kWidth = display::Surface::kWidth;
  for (int y = 0; y < display::Surface::kHeight; ++y) {
    const std::uint8_t* p = a.data() + y * kWidth;
    const std::uint8_t* q = b.data() + y * kWidth;
    if (y < top || y > bottom) {
      if (std::memcmp(p, q, kWidth) != 0) return false;
      continue;
    }
    if (left > 0 && std::memcmp(p, q, left) != 0) return false;
    if (right < kWidth - 1 && std::memcmp(p + right + 1, q + right + 1, kWidth - 1 - right) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace fuzz
