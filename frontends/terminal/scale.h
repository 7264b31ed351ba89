#pragma once

#include "display/image/picture.h"
#include "display/image/picture_size.h"

namespace frontends {

// The largest size at which a picture of width x height fits a box of box_width x box_height
// without distortion, where a pixel of the box is `pixel_aspect` times as wide as it is tall.
// Never larger than the picture itself, never below 1 x 1.
display::PictureSize FitPictureToBox(int width, int height, int box_width, int box_height,
                                     double pixel_aspect = 1.0);

// The largest whole number of times a picture of width x height fits a box of box_width x
// box_height, each pixel shown as that many pixels square; 0 when even once does not fit.
int WholeMultiple(int width, int height, int box_width, int box_height);

// The picture `times` as large, each pixel a square of times x times pixels (times >= 1).
display::IndexedImage EnlargePicture(const display::IndexedImage& image, int times);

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
//
// A colour `on_top`, where given (0 to 15), is drawn over the others, as a trace over its grid:
// it wins every box it shares with other colours than the background, however few its pixels,
// so that where the trace crosses a grid line or an axis the line does not hide it.
display::IndexedImage ShrinkPicture(const display::IndexedImage& image, int width, int height,
                                    int on_top = -1);

}  // namespace frontends
