#include "frontends/terminal/scale.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontends {

using display::IndexedImage;
using display::PictureSize;

PictureSize FitPictureToBox(int width, int height, int box_width, int box_height,
                            double pixel_aspect) {
  const int max_width = std::clamp(box_width, 1, width);
  const int max_height = std::clamp(box_height, 1, height);
  // Shown width over shown height must stay width / height.
  const double ratio = static_cast<double>(width) / (height * pixel_aspect);
  int out_height = std::min(max_height, static_cast<int>(std::floor(max_width / ratio)));
  out_height = std::max(out_height, 1);
  const int out_width = std::clamp(static_cast<int>(std::lround(out_height * ratio)), 1, max_width);
  return {out_width, out_height};
}

int WholeMultiple(int width, int height, int box_width, int box_height) {
  assert(width >= 1 && height >= 1);
  return std::max(std::min(box_width / width, box_height / height), 0);
}

IndexedImage EnlargePicture(const IndexedImage& image, int times) {
  assert(times >= 1);
  IndexedImage result;
  result.width = image.width * times;
  result.height = image.height * times;
  result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    std::uint8_t* first = result.pixels.data() + static_cast<std::size_t>(y) * times * result.width;
    for (int x = 0; x < image.width; ++x) std::fill_n(first + x * times, times, in[x]);
    // The other rows of the band are copies of its first.
    for (int k = 1; k < times; ++k) {
      std::copy_n(first, result.width, first + static_cast<std::size_t>(k) * result.width);
    }
  }
  return result;
}

namespace {

using Counts = std::array<int, 16>;

// The colours of each output pixel's box, row by row. Source pixel x falls in output column
// floor(x * width / image.width) (rows alike); as the output is no larger than the source,
// every box holds at least one pixel.
std::vector<Counts> CountBoxes(const IndexedImage& image, int width, int height) {
  std::vector<Counts> boxes(static_cast<std::size_t>(width) * height, Counts{});
  std::vector<int> column_of(image.width);
  for (int x = 0; x < image.width; ++x) {
    column_of[x] = static_cast<int>(static_cast<long long>(x) * width / image.width);
  }
  for (int y = 0; y < image.height; ++y) {
    const int row = static_cast<int>(static_cast<long long>(y) * height / image.height);
    Counts* out = &boxes[static_cast<std::size_t>(row) * width];
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) ++out[column_of[x]][in[x] & 15];
  }
  return boxes;
}

// The colour that covers most of the surroundings of box (i, j): the box and its neighbours
// inside the width x height boxes counted together; the lowest such colour on a tie.
int BackgroundAround(const std::vector<Counts>& boxes, int width, int height, int i, int j) {
  Counts around{};
  for (int dj = std::max(j - 1, 0); dj <= std::min(j + 1, height - 1); ++dj) {
    for (int di = std::max(i - 1, 0); di <= std::min(i + 1, width - 1); ++di) {
      const Counts& near = boxes[static_cast<std::size_t>(dj) * width + di];
      for (int c = 0; c < 16; ++c) around[c] += near[c];
    }
  }
  return static_cast<int>(std::max_element(around.begin(), around.end()) - around.begin());
}

// The output colour of box (i, j): its one colour, or `on_top` where the box has it and it is not
// the background around, or else the most frequent one other than that background.
int ChooseColour(const std::vector<Counts>& boxes, int width, int height, int i, int j,
                 int on_top) {
  const Counts& box = boxes[static_cast<std::size_t>(j) * width + i];
  int colours = 0, only = 0;
  for (int c = 0; c < 16; ++c) {
    if (box[c] > 0) {
      ++colours;
      only = c;
    }
  }
  if (colours <= 1) return only;
  const int background = BackgroundAround(boxes, width, height, i, j);
  if (on_top >= 0 && on_top != background && box[on_top] > 0) return on_top;
  int chosen = -1;
  for (int c = 0; c < 16; ++c) {
    if (c != background && box[c] > 0 && (chosen < 0 || box[c] > box[chosen])) chosen = c;
  }
  return chosen;
}

}  // namespace

IndexedImage ShrinkPicture(const IndexedImage& image, int width, int height, int on_top) {
  assert(width >= 1 && width <= image.width && height >= 1 && height <= image.height);
  assert(on_top < 16);
  const std::vector<Counts> boxes = CountBoxes(image, width, height);
  IndexedImage result;
  result.width = width;
  result.height = height;
  result.pixels.resize(boxes.size());
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      result.pixels[static_cast<std::size_t>(j) * width + i] =
          static_cast<std::uint8_t>(ChooseColour(boxes, width, height, i, j, on_top));
    }
  }
  return result;
}

}  // namespace frontends
