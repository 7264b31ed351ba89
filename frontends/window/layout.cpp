/*
 * Works out in whole pixels where the picture sits in its output and how far it is enlarged.
 */
#include "frontends/window/layout.h"

#include <algorithm>
#include <cstdint>

namespace frontends {

using display::PictureSize;

PictureRect FitPictureRect(int output_w, int output_h) {
  if (output_w <= 0 || output_h <= 0) return {};
  PictureRect r;
  // Cross-multiplied in 64 bits, so neither rounding nor overflow picks the wrong side. For 1366 x
  // 768, 4098 exceeds 3072: the height limits, giving 1024 x 768 at x = 171.
  if (std::int64_t{output_w} * 3 <= std::int64_t{output_h} * 4) {
    r.w = output_w;
    r.h = static_cast<int>((std::int64_t{output_w} * 3 + 2) / 4);
  } else {
    r.h = output_h;
    r.w = static_cast<int>((std::int64_t{output_h} * 4 + 1) / 3);
  }
  r.w = std::min(r.w, output_w);
  r.h = std::min(r.h, output_h);
  r.x = (output_w - r.w) / 2;
  r.y = (output_h - r.h) / 2;
  return r;
}

int OpeningScale(int usable_w, int usable_h) {
  return std::max(1, std::min(usable_w / kPictureWidth, usable_h / kPictureHeight));
}

PictureSize SharpStage(PictureSize source, PictureSize target) {
  const auto multiple = [](int source_length, int target_length) {
    if (source_length <= 0) return 0;
    // A whole multiple is drawn as it is; only the smoothing of the others is staged.
    if (target_length % source_length == 0) return std::max(target_length, source_length);
    // Rounds the ratio up, then caps it: 640 to 1000 gives 2, so 1280; 640 to 2500 gives 4, cut to
    // 3, so 1920.
    const int factor =
        std::clamp((target_length + source_length - 1) / source_length, 1, kLargestStage);
    return factor * source_length;
  };
  return {multiple(source.width, target.width), multiple(source.height, target.height)};
}

}  // namespace frontends
