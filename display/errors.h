#pragma once

#include <string>

namespace display {

// Error numbers of the services' fatal failures.
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileNotFound = 53;

// A fatal service error: the program stops with its number. Thrown by the services, caught by
// the program's runner, which restores the front-end and reports it.
struct FatalError {
  int code;
};

// The program has ended through EndProgram.
struct ProgramEnded {};

// A headless session has run out of scripted keys while the program waits for one.
struct SessionEnded {};

// The user closed the front-end (the window's close button) or a signal told the process to stop
// (SIGINT, SIGTERM, SIGHUP): the program ends at once with this exit status, 0 for the close
// button and 128 + the signal otherwise. Not caught by the program's runner; the command line
// catches it once the front-end has been put away.
struct FrontendClosed {
  int exit_status;
};

[[noreturn]] void Fail(int code);

// The message for an error number, as the program reports it.
std::string ErrorText(int code);

}  // namespace display
