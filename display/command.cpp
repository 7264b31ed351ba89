// Placeholder until the command service is written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void RunCommand(std::string_view) { Fail(kIllegalFunctionCall); }

}  // namespace display
