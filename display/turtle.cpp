// Placeholder until turtle strings are written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void DrawTurtle(std::string_view) { Fail(kIllegalFunctionCall); }

}  // namespace display
