#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace display {

// The 640 x 480 graphics surface: one byte per pixel holding a palette index 0..15. Indices become
// RGB only where pixels leave the program (a PNG, the window, a terminal).
class Surface {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  std::uint8_t& at(int x, int y) {
    assert(Contains(x, y));
    return pixels_[y * kWidth + x];
  }
  std::uint8_t at(int x, int y) const {
    assert(Contains(x, y));
    return pixels_[y * kWidth + x];
  }
  std::uint8_t* row(int y) {
    assert(y >= 0 && y < kHeight);
    return pixels_.data() + y * kWidth;
  }
  const std::uint8_t* row(int y) const {
    assert(y >= 0 && y < kHeight);
    return pixels_.data() + y * kWidth;
  }
  static constexpr bool Contains(int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  }
  void Fill(std::uint8_t colour) { pixels_.fill(colour); }
  const std::uint8_t* data() const { return pixels_.data(); }

  bool operator==(const Surface&) const = default;

 private:
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
};

}  // namespace display
