#pragma once

#include "display/frontend.h"

namespace display {

// How a run of the program ended.
enum class Ending {
  kEndProgram,    // through EndProgram: the closing notice is on the text screen
  kSessionEnded,  // a headless script ran out while the program waited for a key
  kFatalError,    // a fatal service error; `error` holds its number
};

struct Outcome {
  Ending ending;
  int error = 0;
};

// Runs the program on a fresh display (text mode, nothing drawn) with this front-end and reports
// how it ended. The screen it ended on stays in services().screen.
Outcome RunProgram(Frontend& frontend, void (*program)());

}  // namespace display
