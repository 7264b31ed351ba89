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

// The user closed the front-end (the window's close button), a signal told the process to stop
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) or the terminal was lost: the program ends at once with this
// exit status, 0 for the close button, 128 + the signal for a signal, 129 for a lost terminal.
// Raised from a front-end's wait; the program's runner reports it as Ending::kClosed.
struct FrontendClosed {
  int exit_status;
};

[[noreturn]] void Fail(int code);

// The message for an error number, as the program reports it.
std::string ErrorText(int code);

}  // namespace display
