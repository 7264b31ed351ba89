// Turtle command strings: the reader ends on any string, and drawing one changes no pixel outside
// the viewport and leaves the pen where the completed commands put it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "display/errors.h"
#include "display/graphics/turtle.h"
#include "display/screen.h"
#include "display/services.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/invariants.h"

namespace {

using display::TurtleCommand;

struct Read {
  display::PixelPoint pen;  // where the completed commands leave it
  bool bad = false;         // a command of the string is no command of the language
};

// Reads the whole string from the pen as DrawTurtle does.
Read ReadAll(std::string_view commands, display::PixelPoint pen) {
  display::TurtleReader reader(commands);
  for (;;) {
    const std::size_t before = reader.rest().size();
    const TurtleCommand command = reader.Next(pen);
    if (command.kind == TurtleCommand::Kind::kEnd) {
      FUZZ_CHECK(reader.rest().empty());
      return {pen};
    }
    if (command.kind == TurtleCommand::Kind::kBad) {
      // A reader that failed stays at the failing command.
      FUZZ_CHECK(reader.rest().size() == before);
      FUZZ_CHECK(reader.Next(pen).kind == TurtleCommand::Kind::kBad);
      return {pen, true};
    }
    FUZZ_CHECK(reader.rest().size() < before);
    if (command.kind == TurtleCommand::Kind::kColour) {
      FUZZ_CHECK(command.colour >= 0 && command.colour <= 15);
      FUZZ_CHECK(command.target == pen);
    }
    pen = command.target;
  }
}

}  // namespace

// The input: one byte choosing the viewport (the whole screen or the instrument's screen area),
// then the string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view commands(reinterpret_cast<const char*>(data) + 1, size - 1);
  display::SetGraphicsMode();
  if (data[0] & 1) {
    display::SetViewport(120, 80, 520, 400, 1);
    display::SetWindow(0, -1.1f, 6.2831855f, 1.1f);
  }
  display::Services& s = display::services();
  static display::Surface before;
  before = s.screen.pixels;
  const display::GraphicsState g = s.graphics;
  const Read read = ReadAll(commands, g.last);

  bool failed = false;
  try {
    display::DrawTurtle(commands);
  } catch (const display::FatalError& e) {
    FUZZ_CHECK(e.code == display::kIllegalFunctionCall);
    failed = true;
  }
  // A bad command stops the drawing as a fatal error; what came before it stays drawn.
  FUZZ_CHECK(failed == read.bad);
  FUZZ_CHECK(s.graphics.last == read.pen);

  FUZZ_CHECK(testing_support::AllColours(s.screen.pixels));
  FUZZ_CHECK(testing_support::SameOutside(s.screen.pixels, before, g.clip_xmin, g.clip_ymin,
                                          g.clip_xmax, g.clip_ymax));
  return 0;
}
