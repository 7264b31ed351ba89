// Placeholder until number entry is written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

float InputNumber(std::string_view) { Fail(kIllegalFunctionCall); }

}  // namespace display
