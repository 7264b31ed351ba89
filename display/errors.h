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

[[noreturn]] void Fail(int code);

// The message for an error number, as the program reports it.
std::string ErrorText(int code);

}  // namespace display
