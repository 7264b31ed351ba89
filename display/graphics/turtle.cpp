#include "display/graphics/turtle.h"

#include <cstdint>
#include <optional>

#include "display/display.h"
#include "display/errors.h"
#include "display/graphics/primitives.h"
#include "display/services.h"

namespace display {
namespace {

// Every number of a turtle string is a 16-bit count or coordinate.
constexpr int kLargestNumber = 32767;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void SkipBlanks(std::string_view& s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
}

// Reads decimal digits up to the first character that is not one. Nothing when there is no digit
// or the value goes beyond the largest number; the value is checked digit by digit, so leading
// zeros are harmless and nothing can overflow.
std::optional<int> ReadDigits(std::string_view& s) {
  if (s.empty() || !IsDigit(s.front())) return std::nullopt;
  int value = 0;
  while (!s.empty() && IsDigit(s.front())) {
    value = value * 10 + (s.front() - '0');
    if (value > kLargestNumber) return std::nullopt;
    s.remove_prefix(1);
  }
  return value;
}

// The count of a move: an optional sign and digits, 1 when left out. A sign needs its digits.
std::optional<int> ReadCount(std::string_view& s) {
  SkipBlanks(s);
  if (s.empty()) return 1;
  const char first = s.front();
  if (first != '+' && first != '-') return IsDigit(first) ? ReadDigits(s) : 1;
  s.remove_prefix(1);
  const std::optional<int> digits = ReadDigits(s);
  if (!digits) return std::nullopt;
  return first == '-' ? -*digits : *digits;
}

// An unsigned number after blanks: a coordinate of "M" or the colour of "C".
std::optional<int> ReadUnsigned(std::string_view& s) {
  SkipBlanks(s);
  return ReadDigits(s);
}

// The direction of a relative move along each axis, y growing downwards; nothing for a letter
// that is no relative move.
struct Direction {
  int dx, dy;
};
std::optional<Direction> MoveDirection(char letter) {
  switch (letter) {
    case 'U':
      return Direction{0, -1};
    case 'D':
      return Direction{0, 1};
    case 'L':
      return Direction{-1, 0};
    case 'R':
      return Direction{1, 0};
    case 'E':
      return Direction{1, -1};
    case 'F':
      return Direction{1, 1};
    case 'G':
      return Direction{-1, 1};
    case 'H':
      return Direction{-1, -1};
    default:
      return std::nullopt;
  }
}

// "M": an absolute move to x, y.
std::optional<TurtleCommand> ReadMoveTo(std::string_view& s, bool draw) {
  const std::optional<int> x = ReadUnsigned(s);
  if (!x) return std::nullopt;
  SkipBlanks(s);
  if (s.empty() || s.front() != ',') return std::nullopt;
  s.remove_prefix(1);
  const std::optional<int> y = ReadUnsigned(s);
  if (!y) return std::nullopt;
  return TurtleCommand{.kind = TurtleCommand::Kind::kMove, .target = {*x, *y}, .draw = draw};
}

// The command that `letter` begins, its arguments read from `s`; nothing when the letter is no
// command or its arguments are bad.
std::optional<TurtleCommand> ReadCommand(char letter, std::string_view& s, PixelPoint pen,
                                         bool draw) {
  using Kind = TurtleCommand::Kind;
  if (const std::optional<Direction> direction = MoveDirection(letter)) {
    const std::optional<int> count = ReadCount(s);
    if (!count) return std::nullopt;
    // The pen may stand far outside the viewport; 64 bits hold it plus any count.
    return TurtleCommand{.kind = Kind::kMove,
                         .target = {pen.x + std::int64_t{direction->dx} * *count,
                                    pen.y + std::int64_t{direction->dy} * *count},
                         .relative = true,
                         .draw = draw};
  }
  if (letter == 'M') return ReadMoveTo(s, draw);
  if (letter == 'C') {
    const std::optional<int> colour = ReadUnsigned(s);
    if (!colour) return std::nullopt;
    return TurtleCommand{.kind = Kind::kColour, .target = pen, .colour = *colour & 15};
  }
  return std::nullopt;
}

}  // namespace

TurtleCommand TurtleReader::Next(PixelPoint pen) {
  using Kind = TurtleCommand::Kind;
  // Read on a copy, so that a failing command leaves the reader at its start.
  std::string_view s = rest_;
  bool draw = true;
  for (;;) {
    SkipBlanks(s);
    if (s.empty()) {
      rest_ = s;
      return {.kind = Kind::kEnd, .target = pen};
    }
    const char letter = UpperCase(s.front());
    s.remove_prefix(1);
    // Separators and the no-draw prefix belong to the command that follows them.
    if (letter == ',' || letter == ';') continue;
    if (letter == 'B') {
      draw = false;
      continue;
    }
    const std::optional<TurtleCommand> command = ReadCommand(letter, s, pen, draw);
    if (!command) return {.kind = Kind::kBad, .target = pen};
    rest_ = s;
    return *command;
  }
}

namespace {

// The commands of `commands`, read only when the string is none of those kept.
const TurtleCache::Entry& Read(std::string_view commands) {
  TurtleCache& cache = services().turtle_cache;
  for (const TurtleCache::Entry& entry : cache.entries) {
    if (entry.text == commands) return entry;
  }
  TurtleCache::Entry* entry = nullptr;
  if (cache.entries.size() < TurtleCache::kEntries) {
    entry = &cache.entries.emplace_back();
  } else {
    entry = &cache.entries[cache.next];
    cache.next = (cache.next + 1) % TurtleCache::kEntries;
  }
  entry->text = commands;
  entry->commands.clear();
  entry->bad = false;
  TurtleReader reader(commands);
  for (;;) {
    const TurtleCommand command = reader.Next({0, 0});
    if (command.kind == TurtleCommand::Kind::kEnd) break;
    if (command.kind == TurtleCommand::Kind::kBad) {
      entry->bad = true;
      break;
    }
    entry->commands.push_back(command);
  }
  return *entry;
}

}  // namespace

void DrawTurtle(std::string_view commands) {
  RequireGraphicsMode();
  GraphicsState& g = services().graphics;
  const TurtleCache::Entry& read = Read(commands);
  for (const TurtleCommand& command : read.commands) {
    if (command.kind == TurtleCommand::Kind::kColour) {
      g.pen_colour = command.colour;
      continue;
    }
    const PixelPoint target =
        command.relative ? PixelPoint{g.last.x + command.target.x, g.last.y + command.target.y}
                         : command.target;
    if (command.draw) DrawLine(g.last, target, g.pen_colour);
    // The pen goes to the full target however much of the line the clipping cut away.
    g.last = target;
  }
  // Whatever the completed commands drew stays, and so does the pen they left.
  if (read.bad) Fail(kIllegalFunctionCall);
}

}  // namespace display
