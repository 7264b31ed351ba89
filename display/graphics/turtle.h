#pragma once

// The turtle command reader on its own, apart from the surface, so that a string can be read
// (and a reader driven by any input) without a display.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "display/graphics/pixel_point.h"

namespace display {

// One command of a turtle string, as read.
struct TurtleCommand {
  enum class Kind {
    kEnd,     // the string is used up
    kMove,    // the pen goes to `target`, drawing unless a "B" prefix stood in front
    kColour,  // the pen colour becomes `colour`, 0..15
    kBad,     // what stands here is no command of the language
  };
  Kind kind = Kind::kEnd;
  // Where the pen stands after the command; only a move changes it.
  PixelPoint target;
  // A move by an offset from the pen ("U", "D", ... "H"), not to a position ("M").
  bool relative = false;
  bool draw = false;
  int colour = 0;
};

// Reads a turtle string one command at a time. It never reads beyond the string's end, and every
// command it returns has used up at least one character, so a loop over Next ends on any input.
// After kBad it stays at the start of the failing command and returns kBad again.
class TurtleReader {
 public:
  explicit TurtleReader(std::string_view commands) : rest_(commands) {}

  // Reads the next command. Moves count from `pen`; their targets are pen plus at most 32767 on
  // each axis, or an absolute position of at most 32767.
  TurtleCommand Next(PixelPoint pen);

  // The part of the string not read yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The strings DrawTurtle drew last, each read into its commands up to its end or its first bad
// command. The graticule passes a few short strings many times over and the logo a dozen more,
// and reading them again on every pass cost more than drawing them. Moves are read from the pen at
// (0, 0), so that a relative move holds its offset. At most kEntries strings are kept, a new one
// taking the place of the one read longest ago.
struct TurtleCache {
  struct Entry {
    std::string text;
    std::vector<TurtleCommand> commands;
    bool bad = false;  // reading stopped at a bad command
  };
  static constexpr std::size_t kEntries = 32;
  std::vector<Entry> entries;
  std::size_t next = 0;  // the entry a new string takes once all are in use
};

}  // namespace display
