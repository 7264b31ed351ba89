// Placeholder until the program's end is written.
#include "display/display.h"
#include "display/errors.h"

namespace display {

void EndProgram() { throw ProgramEnded{}; }

}  // namespace display
