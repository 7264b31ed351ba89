#pragma once

#include "display/frontend.h"

namespace display {

// How a run of the program ended.
enum class Ending {
  kEndProgram,    // through EndProgram: the closing notice is on the text screen
  kSessionEnded,  // headless, the program waited for a key that no script was left to type
  kFatalError,    // a fatal service error; `error` holds its number
  kClosed,        // the front-end was closed or signalled; `exit_status` is the status it asks for
};

struct Outcome {
  Ending ending;
  int error = 0;
  int exit_status = 0;
};

// Runs the program on a fresh display (text mode, nothing drawn) with this front-end and reports
// how it ended: every way out of the program unwinds to here, so that the front-end can give back
// what it took. The screen it ended on stays in services().screen.
Outcome RunProgram(Frontend& frontend, void (*program)());

}  // namespace display
