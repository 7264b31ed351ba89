#pragma once

#include "display/image/picture.h"
#include "display/image/picture_size.h"

namespace display {

// The largest size at which a picture of width x height fits a box of box_width x box_height
// without distortion, where a pixel of the box is `pixel_aspect` times as wide as it is tall.
// Never larger than the picture itself, never below 1 x 1.
PictureSize FitPictureToBox(int width, int height, int box_width, int box_height,
                            double pixel_aspect = 1.0);

// The picture shrunk to width x height (each at most the picture's own), keeping one-pixel lines.
//
// Each output pixel stands for a box of source pixels. A box of one colour gives that colour.
// Otherwise the box holds an edge or a thin line, and the colour that covers most of the box's
// surroundings (the box and its eight neighbours counted together) is taken as the background
// there: the output pixel gets the box's most frequent colour other than that background. So a
// one-pixel line of the grid, a tick or the trace crossing a box wins over the area it crosses,
// however small its share of the box, and stays visible (at least one pixel wide) at any scale,
// while large areas keep their colour and their edges move by less than one output pixel.
// Averaging would fade such lines into the background and a majority vote would drop them.
IndexedImage ShrinkPicture(const IndexedImage& image, int width, int height);

}  // namespace display
