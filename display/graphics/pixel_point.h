#pragma once

#include <cstdint>

namespace display {

// A viewport-relative pixel position. Wide enough for any mapped point: the trace reaches about
// 611,000 pixels from the centre line, and the last point referenced keeps such an end unclipped.
struct PixelPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

}  // namespace display
