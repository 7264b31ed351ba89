#include "display/graphics/primitives.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/errors.h"
#include "display/graphics/rounding.h"

namespace display {
namespace {

GraphicsState& graphics() { return services().graphics; }
Surface& surface() { return services().screen.pixels; }

// Rounds a mapped coordinate to the nearest pixel, halves to even. Beyond 2^50 pixels a
// coordinate is held at that bound, so that it stays an exact 64-bit integer; no window or
// turtle move of the program comes near it. NaN, which no caller produces, maps to 0.
std::int64_t RoundToPixel(double v) {
  constexpr double kFar = 1125899906842624.0;  // 2^50
  if (!(v > -kFar)) return v != v ? 0 : static_cast<std::int64_t>(-kFar);
  if (!(v < kFar)) return static_cast<std::int64_t>(kFar);
  return static_cast<std::int64_t>(RoundHalfEven(v));
}

// The pixels per logical unit of the window on the viewport, along each axis, in single precision.
void SetWindowScale(GraphicsState& g) {
  g.scale_x = static_cast<float>(g.extent_w / (static_cast<double>(g.window_xmax) - g.window_xmin));
  g.scale_y = static_cast<float>(g.extent_h / (static_cast<double>(g.window_ymax) - g.window_ymin));
}

// Maps a logical point to viewport-relative pixels, through the window when one is active.
PixelPoint MapPoint(float x, float y) {
  const GraphicsState& g = graphics();
  if (!g.window_active) return {RoundToPixel(x), RoundToPixel(y)};
  const double px = (static_cast<double>(x) - g.window_xmin) * static_cast<double>(g.scale_x);
  const double py =
      g.extent_h - (static_cast<double>(y) - g.window_ymin) * static_cast<double>(g.scale_y);
  return {RoundToPixel(px), RoundToPixel(py)};
}

// Whether a screen pixel lies in the clip rectangle: one unsigned comparison an axis, a pixel
// before the rectangle's first column or row wrapping round to a large distance from it.
bool InsideClip(std::int64_t x, std::int64_t y) {
  const GraphicsState& g = graphics();
  return static_cast<std::uint64_t>(x - g.clip_xmin) <=
             static_cast<std::uint64_t>(g.clip_xmax - g.clip_xmin) &&
         static_cast<std::uint64_t>(y - g.clip_ymin) <=
             static_cast<std::uint64_t>(g.clip_ymax - g.clip_ymin);
}

// Sets `count` pixels of a column from the one at `offset` on, down the surface for a positive
// `stride` of one row and up for a negative one. Every pixel of a column lies in a cache line of
// its own, so the store costs no more than the loop's own count and jump: four at a time.
void SetColumn(std::uint8_t* pixels, int offset, int count, int stride, std::uint8_t colour) {
  int i = 0;
  for (; i + 4 <= count; i += 4, offset += 4 * stride) {
    pixels[offset] = colour;
    pixels[offset + stride] = colour;
    pixels[offset + 2 * stride] = colour;
    pixels[offset + 3 * stride] = colour;
  }
  for (; i < count; ++i, offset += stride) pixels[offset] = colour;
}

// Sets `count` pixels (at least one) of a row from `first` on. The short runs of boxes, glyph-sized
// outlines and the flood fill's narrow spans are two overlapping word stores, which cost less than
// a call to the library's fill; longer runs go to it.
void SetSpan(std::uint8_t* first, int count, std::uint8_t colour) {
  const auto store = [first, count](auto pattern) {
    std::memcpy(first, &pattern, sizeof pattern);
    std::memcpy(first + count - sizeof pattern, &pattern, sizeof pattern);
  };
  if (count < 4) {
    // One to three pixels: the first, the last and the middle one, some of them the same.
    first[0] = colour;
    first[count / 2] = colour;
    first[count - 1] = colour;
  } else if (count <= 8) {
    store(static_cast<std::uint32_t>(0x01010101u * colour));
  } else if (count > 8 && count <= 16) {
    store(static_cast<std::uint64_t>(0x0101010101010101u * colour));
  } else {
    std::memset(first, colour, static_cast<std::size_t>(count));
  }
}

// Sets the pixels of a line that takes one step right per pixel and at most one step up or down
// (0 < dy <= dx), from (x, y) on: the error term decides each step.
void SetShallowLine(Surface& s, int x, int y, int dx, int dy, int y_step, std::uint8_t colour) {
  int error = 2 * dy - dx;
  for (int i = 0; i <= dx; ++i) {
    s.at(x, y) = colour;
    if (error >= 0) {
      y += y_step;
      error += 2 * dy - 2 * dx;
    } else {
      error += 2 * dy;
    }
    ++x;
  }
}

// Sets the pixels of a steep line (0 < dx < dy) from (x, y) on, a vertical run of pixels in each
// column. The run ends at the first pixel where the error term of the pixel-by-pixel loop is not
// negative; working that out once per column sets the same pixels with a plain store loop, which
// the steep strokes of a trace with many periods need.
void SetSteepLine(Surface& s, int x, int y, int dx, int dy, int y_step, std::uint8_t colour) {
  int error = 2 * dx - dy;
  int left = dy + 1;
  const int stride = y_step * Surface::kWidth;
  std::uint8_t* pixels = s.row(0);
  int offset = y * Surface::kWidth + x;
  while (left > 0) {
    const int run = std::min(left, error >= 0 ? 1 : 1 + (2 * dx - 1 - error) / (2 * dx));
    left -= run;
    error += (run - 1) * 2 * dx + 2 * dx - 2 * dy;
    SetColumn(pixels, offset, run, stride, colour);
    offset += run * stride + 1;
  }
}

// Sets the pixels of a line between two screen pixels inside the clip rectangle, both ends
// included, that is longer than a step to a neighbouring pixel. Callers clip; the loops rely on
// it.
[[gnu::noinline]] void RasteriseLong(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  Surface& s = surface();
  if (x1 >= x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int y_step = y2 > y1 ? 1 : -1;
  // Straight lines (the graticule, boxes, the panel) set the same pixels as the general loop,
  // without its error term.
  if (dy == 0) {
    SetSpan(s.row(y1) + x1, x2 - x1 + 1, colour);
  } else if (dx == 0) {
    SetColumn(s.row(0), std::min(y1, y2) * Surface::kWidth + x1, dy + 1, Surface::kWidth, colour);
  } else if (dx >= dy) {
    SetShallowLine(s, x1, y1, dx, dy, y_step, colour);
  } else {
    SetSteepLine(s, x1, y1, dx, dy, y_step, colour);
  }
}

// Whether two pixels are the same or neighbours (diagonals included): a line between them is
// just its two ends.
bool Adjacent(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  return static_cast<std::uint64_t>(x2 - x1 + 1) <= 2 &&
         static_cast<std::uint64_t>(y2 - y1 + 1) <= 2;
}

// Sets the pixels of a line between two screen pixels inside the clip rectangle, both ends
// included. Most segments of a trace are a pixel or two long, and their pixels are just their two
// ends: deciding that with one test that nearly always holds, here where it can be inlined,
// spares the trace a call and a mispredicted branch per point.
void Rasterise(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (Adjacent(x1, y1, x2, y2)) {
    std::uint8_t* pixels = surface().row(0);
    pixels[y1 * Surface::kWidth + x1] = colour;
    pixels[y2 * Surface::kWidth + x2] = colour;
    return;
  }
  RasteriseLong(x1, y1, x2, y2, colour);
}

// The clip rectangle in single precision, the precision the clipping computes in.
struct ClipBox {
  float xmin, ymin, xmax, ymax;
};

ClipBox ClipBoxOf(const GraphicsState& g) {
  return {static_cast<float>(g.clip_xmin), static_cast<float>(g.clip_ymin),
          static_cast<float>(g.clip_xmax), static_cast<float>(g.clip_ymax)};
}

// The sides of the clip rectangle a point lies beyond, one bit each; 0 inside.
enum Outcode { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

int OutcodeOf(const ClipBox& box, float x, float y) {
  int c = 0;
  if (x < box.xmin) c |= kLeft;
  if (x > box.xmax) c |= kRight;
  if (y < box.ymin) c |= kAbove;
  if (y > box.ymax) c |= kBelow;
  return c;
}

// The line through the unclipped ends, y = slope x + intercept, unless it is vertical.
struct ClipLine {
  bool vertical;
  float slope, intercept;
};

ClipLine LineThrough(float x1, float y1, float x2, float y2) {
  if (x1 == x2) return {true, 0, 0};
  const float slope = (y2 - y1) / (x2 - x1);
  return {false, slope, y1 - slope * x1};
}

// Moves an outside end onto the first edge its outcode names, along the line.
void MoveOntoEdge(const ClipBox& box, const ClipLine& line, int code, float& x, float& y) {
  if (line.vertical) {
    y = std::clamp(y, box.ymin, box.ymax);
  } else if (code & kLeft) {
    x = box.xmin;
    y = line.slope * x + line.intercept;
  } else if (code & kRight) {
    x = box.xmax;
    y = line.slope * x + line.intercept;
  } else if (code & kAbove) {
    y = box.ymin;
    x = (y - line.intercept) / line.slope;
  } else {
    y = box.ymax;
    x = (y - line.intercept) / line.slope;
  }
}

// Clips a segment in screen pixels to the clip rectangle in single precision, moving one outside
// end point at a time onto the first edge it violates along the line through the unclipped
// points. Returns false when nothing of it is inside.
bool ClipSegment(float& x1, float& y1, float& x2, float& y2) {
  const ClipBox box = ClipBoxOf(graphics());
  int c1 = OutcodeOf(box, x1, y1);
  int c2 = OutcodeOf(box, x2, y2);
  const ClipLine line = LineThrough(x1, y1, x2, y2);
  // Each move puts a point on an edge; a segment that still is outside after this many moves
  // only grazes a corner, where single-precision rounding could make the points trade edges
  // forever. Nothing of it is inside.
  constexpr int kMaxMoves = 8;
  for (int moves = 0; (c1 | c2) != 0; ++moves) {
    if ((c1 & c2) != 0 || moves == kMaxMoves) return false;
    const bool first = c1 != 0;
    float& x = first ? x1 : x2;
    float& y = first ? y1 : y2;
    int& c = first ? c1 : c2;
    MoveOntoEdge(box, line, c, x, y);
    c = OutcodeOf(box, x, y);
  }
  return true;
}

// Draws a line between two screen pixels of which one at least lies outside the clip rectangle:
// whatever of it is inside. Kept out of line (the compilers of every target know the attribute),
// so that DrawSegment, which calls it, stays small enough to be inlined.
[[gnu::noinline]] void DrawClipped(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                   std::int64_t y2, std::uint8_t ink) {
  float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  float fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  if (!ClipSegment(fx1, fy1, fx2, fy2)) return;
  // The clipped points lie inside the clip rectangle, so they round to pixels inside it.
  Rasterise(static_cast<int>(RoundHalfEven(fx1)), static_cast<int>(RoundHalfEven(fy1)),
            static_cast<int>(RoundHalfEven(fx2)), static_cast<int>(RoundHalfEven(fy2)), ink);
}

// Draws a solid line between two viewport-relative pixels, clipped to the clip rectangle. The
// trace's segments nearly all lie inside it, and this part is small enough to be inlined in
// LineTo.
void DrawSegment(PixelPoint from, PixelPoint to, std::uint8_t ink) {
  const GraphicsState& g = graphics();
  const std::int64_t x1 = g.origin_x + from.x, y1 = g.origin_y + from.y;
  const std::int64_t x2 = g.origin_x + to.x, y2 = g.origin_y + to.y;
  if (InsideClip(x1, y1) && InsideClip(x2, y2)) {
    Rasterise(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
              static_cast<int>(y2), ink);
  } else {
    DrawClipped(x1, y1, x2, y2, ink);
  }
}

// Draws the border of a viewport: one pixel outside it, straight onto the screen. A side off the
// screen is left out and the others are cut to it.
void DrawViewportBorder(int x1, int y1, int x2, int y2, std::uint8_t ink) {
  Surface& s = surface();
  const int left = std::max(x1 - 1, 0), right = std::min(x2 + 1, Surface::kWidth - 1);
  const int top = std::max(y1 - 1, 0), bottom = std::min(y2 + 1, Surface::kHeight - 1);
  if (y1 - 1 >= 0) std::fill(s.row(y1 - 1) + left, s.row(y1 - 1) + right + 1, ink);
  if (y2 + 1 < Surface::kHeight) std::fill(s.row(y2 + 1) + left, s.row(y2 + 1) + right + 1, ink);
  for (int y = top; y <= bottom; ++y) {
    if (x1 - 1 >= 0) s.at(x1 - 1, y) = ink;
    if (x2 + 1 < Surface::kWidth) s.at(x2 + 1, y) = ink;
  }
}

// Makes `a` the corner with the smaller coordinates of the box the two corners span, `b` the other.
void OrderCorners(PixelPoint& a, PixelPoint& b) {
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
}

// A pixel value no drawing call writes (they all write palette indices 0..15): the flood fill
// marks the pixels it has reached with it, so that the surface itself records where it has been.
constexpr std::uint8_t kReached = 0xFF;

// The pixels the flood fill may still enter: neither of the border colour nor reached. The
// regions it fills are mostly long runs of one kind, so it tests eight pixels at a time.
class OpenPixels {
 public:
  explicit OpenPixels(std::uint8_t border) : border_(border), border_bytes_(kOnes * border) {}

  bool operator()(std::uint8_t p) const { return p != border_ && p != kReached; }

  // The first open pixel of row[from..to], or to + 1 when there is none.
  int FirstOpen(const std::uint8_t* row, int from, int to) const {
    for (; from + kWord - 1 <= to; from += kWord) {
      const std::uint64_t open = OpenBytes(Load(row + from));
      if (open != 0) return from + FirstMarked(open);
    }
    for (; from <= to; ++from) {
      if ((*this)(row[from])) break;
    }
    return from;
  }

  // The first pixel of row[from..to] that is not open, or to + 1 when all are.
  int FirstClosed(const std::uint8_t* row, int from, int to) const {
    for (; from + kWord - 1 <= to; from += kWord) {
      const std::uint64_t closed = ~OpenBytes(Load(row + from)) & kHighBits;
      if (closed != 0) return from + FirstMarked(closed);
    }
    for (; from <= to; ++from) {
      if (!(*this)(row[from])) break;
    }
    return from;
  }

 private:
  static constexpr int kWord = sizeof(std::uint64_t);
  static constexpr std::uint64_t kOnes = 0x0101010101010101u;
  static constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080u;

  static std::uint64_t Load(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  // The high bit of each byte that is not 0, and no other bit: adding 0x7F to the low seven bits
  // carries into the high bit exactly when one of them is set, and never into the next byte.
  static std::uint64_t NonZeroBytes(std::uint64_t v) {
    return (((v & kLowBits) + kLowBits) | v) & kHighBits;
  }
  // The high bit of each open pixel's byte.
  std::uint64_t OpenBytes(std::uint64_t pixels) const {
    return NonZeroBytes(pixels ^ border_bytes_) & NonZeroBytes(~pixels);
  }
  // The place of the first pixel (lowest address) whose byte has its high bit in `marks`.
  static int FirstMarked(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(marks) / 8;
    return std::countl_zero(marks) / 8;
  }

  std::uint8_t border_;
  std::uint64_t border_bytes_;
};

// A horizontal run of pixels the flood fill reached, both ends included.
struct Span {
  int y, left, right;
};

// Sets every pixel of the region reachable from the seed (a screen pixel inside the clip
// rectangle, not of the border colour) without crossing the border colour or the clip
// rectangle: the 4-connected region of pixels not of the border colour. One horizontal span at a
// time, each span marked as reached on the surface the moment it is found (a reached pixel stops
// the fill like the border does); the spans then get their paint, so that a pixel that had the
// paint colour already is not taken for one reached.
void FillSpans(int seed_x, int seed_y, std::uint8_t paint, std::uint8_t border) {
  const GraphicsState& g = graphics();
  Surface& s = surface();
  const OpenPixels open(border);
  std::vector<Span> spans;
  std::vector<std::pair<int, int>> work{{seed_x, seed_y}};
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    std::uint8_t* row = s.row(y);
    if (!open(row[x])) continue;
    int left = x;
    while (left > g.clip_xmin && open(row[left - 1])) --left;
    const int right = open.FirstClosed(row, x + 1, g.clip_xmax) - 1;
    SetSpan(row + left, right - left + 1, kReached);
    spans.push_back({y, left, right});
    // One seed per run of open pixels next to the span, on the row above and the row below.
    for (const int next : {y - 1, y + 1}) {
      if (next < g.clip_ymin || next > g.clip_ymax) continue;
      const std::uint8_t* other = s.row(next);
      for (int i = open.FirstOpen(other, left, right); i <= right;
           i = open.FirstOpen(other, open.FirstClosed(other, i + 1, right), right)) {
        work.emplace_back(i, next);
      }
    }
  }
  for (const Span& span : spans) {
    SetSpan(s.row(span.y) + span.left, span.right - span.left + 1, paint);
  }
}

}  // namespace

void RequireGraphicsMode() {
  if (services().screen.mode != Mode::kGraphics) Fail(kIllegalFunctionCall);
}

void DrawLine(PixelPoint from, PixelPoint to, int colour) {
  DrawSegment(from, to, static_cast<std::uint8_t>(colour & 15));
}

void SetViewport(int x1, int y1, int x2, int y2, int border) {
  RequireGraphicsMode();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || x1 < 0 || y1 < 0 || x2 >= Surface::kWidth || y2 >= Surface::kHeight) {
    Fail(kIllegalFunctionCall);
  }
  GraphicsState& g = graphics();
  g.clip_xmin = x1;
  g.clip_ymin = y1;
  g.clip_xmax = x2;
  g.clip_ymax = y2;
  g.origin_x = x1;
  g.origin_y = y1;
  g.extent_w = x2 - x1;
  g.extent_h = y2 - y1;

  DrawViewportBorder(x1, y1, x2, y2, static_cast<std::uint8_t>(border & 15));
  g.last = {(g.extent_w + 1) / 2, (g.extent_h + 1) / 2};
  if (g.window_active) SetWindowScale(g);
}

void SetWindow(float x1, float y1, float x2, float y2) {
  RequireGraphicsMode();
  if (x1 == x2 || y1 == y2) Fail(kIllegalFunctionCall);
  GraphicsState& g = graphics();
  g.window_active = true;
  g.window_xmin = std::min(x1, x2);
  g.window_xmax = std::max(x1, x2);
  g.window_ymin = std::min(y1, y2);
  g.window_ymax = std::max(y1, y2);
  SetWindowScale(g);
}

void DrawBox(float x1, float y1, float x2, float y2, int colour) {
  RequireGraphicsMode();
  PixelPoint a = MapPoint(x1, y1);
  PixelPoint b = MapPoint(x2, y2);
  graphics().last = b;
  OrderCorners(a, b);
  const GraphicsState& g = graphics();
  const std::int64_t left = g.origin_x + a.x, top = g.origin_y + a.y;
  const std::int64_t right = g.origin_x + b.x, bottom = g.origin_y + b.y;
  if (InsideClip(left, top) && InsideClip(right, bottom)) {
    // Nothing to clip: the four sides' pixels, which are the same whatever order they are set in.
    const auto ink = static_cast<std::uint8_t>(colour & 15);
    Surface& s = surface();
    const auto x = static_cast<int>(left), y = static_cast<int>(top);
    const auto width = static_cast<int>(right - left) + 1,
               height = static_cast<int>(bottom - top) + 1;
    SetSpan(s.row(y) + x, width, ink);
    SetSpan(s.row(y + height - 1) + x, width, ink);
    std::uint8_t* pixels = s.row(0);
    SetColumn(pixels, y * Surface::kWidth + x, height, Surface::kWidth, ink);
    SetColumn(pixels, y * Surface::kWidth + x + width - 1, height, Surface::kWidth, ink);
    return;
  }
  DrawLine({a.x, a.y}, {b.x, a.y}, colour);
  DrawLine({b.x, a.y}, {b.x, b.y}, colour);
  DrawLine({a.x, b.y}, {b.x, b.y}, colour);
  DrawLine({a.x, a.y}, {a.x, b.y}, colour);
}

void FillBox(float x1, float y1, float x2, float y2, int colour) {
  RequireGraphicsMode();
  PixelPoint a = MapPoint(x1, y1);
  PixelPoint b = MapPoint(x2, y2);
  GraphicsState& g = graphics();
  g.last = b;
  OrderCorners(a, b);
  const std::int64_t left = std::max<std::int64_t>(g.origin_x + a.x, g.clip_xmin);
  const std::int64_t right = std::min<std::int64_t>(g.origin_x + b.x, g.clip_xmax);
  const std::int64_t top = std::max<std::int64_t>(g.origin_y + a.y, g.clip_ymin);
  const std::int64_t bottom = std::min<std::int64_t>(g.origin_y + b.y, g.clip_ymax);
  if (left > right || top > bottom) return;
  const auto ink = static_cast<std::uint8_t>(colour & 15);
  Surface& s = surface();
  for (auto y = static_cast<int>(top); y <= bottom; ++y) {
    SetSpan(s.row(y) + static_cast<int>(left), static_cast<int>(right - left + 1), ink);
  }
}

void LineTo(float x, float y, int colour) {
  RequireGraphicsMode();
  const PixelPoint end = MapPoint(x, y);
  DrawSegment(graphics().last, end, static_cast<std::uint8_t>(colour & 15));
  graphics().last = end;
}

void SetPoint(float x, float y, int colour) {
  RequireGraphicsMode();
  const PixelPoint p = MapPoint(x, y);
  GraphicsState& g = graphics();
  g.last = p;
  if (InsideClip(g.origin_x + p.x, g.origin_y + p.y)) {
    surface().at(static_cast<int>(g.origin_x + p.x), static_cast<int>(g.origin_y + p.y)) =
        static_cast<std::uint8_t>(colour & 15);
  }
}

std::int16_t ReadPoint(float x, float y) {
  RequireGraphicsMode();
  const PixelPoint p = MapPoint(x, y);
  GraphicsState& g = graphics();
  g.last = p;
  if (!InsideClip(g.origin_x + p.x, g.origin_y + p.y)) return -1;
  return surface().at(static_cast<int>(g.origin_x + p.x), static_cast<int>(g.origin_y + p.y));
}

void PaintRegion(float x, float y, int paint, int border) {
  RequireGraphicsMode();
  const PixelPoint p = MapPoint(x, y);
  GraphicsState& g = graphics();
  g.last = p;
  const std::int64_t sx = g.origin_x + p.x, sy = g.origin_y + p.y;
  const auto border_ink = static_cast<std::uint8_t>(border & 15);
  if (!InsideClip(sx, sy)) return;
  if (surface().at(static_cast<int>(sx), static_cast<int>(sy)) == border_ink) return;
  FillSpans(static_cast<int>(sx), static_cast<int>(sy), static_cast<std::uint8_t>(paint & 15),
            border_ink);
}

}  // namespace display
