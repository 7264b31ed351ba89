// Placeholder until numeric pictures are written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void PrintFormatted(std::string_view, float) { Fail(kIllegalFunctionCall); }

}  // namespace display
