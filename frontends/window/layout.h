#pragma once

#include "display/image/picture_size.h"

namespace frontends {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The shape of the picture on the window: the 4:3 of a monitor, whether the program shows the
// 640 x 480 graphics screen or the 640 x 400 text screen.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

// The largest 4:3 rectangle that fits an output of this many pixels, centred, with black bars
// where the output's shape differs.
PictureRect FitPictureRect(int output_w, int output_h);

// The window's opening scale: the largest integer multiple of 640 x 480 that fits the usable
// part of the display, at least 1.
int OpeningScale(int usable_w, int usable_h);

// The largest multiple of the picture that SharpStage stages: 1920 x 1440, 11 MB, whatever the
// window's size.
inline constexpr int kLargestStage = 3;

// The size a picture of `source` pixels is first enlarged to with nearest neighbour before it is
// smoothed to `target`: on each axis the smallest integer multiple of the source that is at
// least the target, so that every source pixel stays a sharp block; where the target is not a
// whole multiple, at most kLargestStage times the source, beyond which the blocks are smoothed up,
// sharp but for their edges. Equal to the target on an axis where it is a whole multiple.
display::PictureSize SharpStage(display::PictureSize source, display::PictureSize target);

}  // namespace frontends
