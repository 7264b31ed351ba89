// Placeholder until the string operations are written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

std::string Substring(std::string_view, int, int) { Fail(kIllegalFunctionCall); }
std::string CharacterFromCode(int) { Fail(kIllegalFunctionCall); }

}  // namespace display
