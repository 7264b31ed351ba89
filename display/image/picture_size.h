#pragma once

namespace display {

// The size of a picture in pixels: on a front-end's output, on a terminal, or between the two
// steps of an enlargement.
struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

}  // namespace display
