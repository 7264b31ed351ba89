// Placeholder until the text services are written: every call is an illegal function call.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void SetCursor(int, int) { Fail(kIllegalFunctionCall); }
void SetTextColour(int) { Fail(kIllegalFunctionCall); }
void PrintText(std::string_view) { Fail(kIllegalFunctionCall); }
void NewLine() { Fail(kIllegalFunctionCall); }

}  // namespace display
