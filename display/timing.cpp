// Placeholder until the tick clock services are written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void Delay(float) { Fail(kIllegalFunctionCall); }

}  // namespace display
