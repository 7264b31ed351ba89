#pragma once

// Whole pictures compared pixel for pixel, the way every test compares screens: a failure says
// how many pixels differ and where the first is, and leaves the actual picture and a picture of
// the difference as PNG files to look at.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/image/picture.h"
#include "display/screen.h"

namespace testing_support {

// The pixels a comparison leaves out: true for those not to compare.
using IgnoredPixels = std::function<bool(int x, int y)>;

// How two pictures differ, row by row. Where their sizes differ, a pixel that only one of them
// has differs too; its colour in the other is -1.
struct PictureDifference {
  int count = 0;                                   // pixels that differ
  int x = -1, y = -1, expected = -1, actual = -1;  // the first of them and its two colours
};

PictureDifference ComparePictures(const display::IndexedImage& expected,
                                  const display::IndexedImage& actual,
                                  const IgnoredPixels& ignored = {});

// Passes when the pictures are the same. Else writes the actual picture and the difference
// picture (the expected one's colours dimmed to dark grey, each differing pixel light red, the
// ignored ones black) as NAME-actual.png and NAME-difference.png beside `expected_file`, the PNG
// the expected picture was read from. An expectation made in memory has no such file: the three
// pictures, the expected one too, go to the folder failed-pictures of the working folder (the
// CTest one: build/.../tests), named after the test. The message gives the number of differing
// pixels, the first (x, y, expected, actual) and the paths of the pictures.
::testing::AssertionResult SamePicture(const display::IndexedImage& expected,
                                       const display::IndexedImage& actual,
                                       const std::string& expected_file = {},
                                       const IgnoredPixels& ignored = {});

// The surface as it stands now (Pixels()) against `expected`, as SamePicture does.
::testing::AssertionResult SameScreen(const display::Surface& expected,
                                      const IgnoredPixels& ignored = {});

// A surface as a picture of 640 x 480.
display::IndexedImage PictureOf(const display::Surface& surface);

}  // namespace testing_support
