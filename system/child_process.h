#pragma once

#include <sys/types.h>

#include <string_view>

namespace display {

// The command interpreter that runs external command lines.
inline constexpr const char* kShell = "/bin/sh";

// Standard descriptors for a child: -1 keeps the program's own.
struct ChildStdio {
  int input = -1;
  int output = -1;
  int error = -1;
  // A terminal device to run the child on, in place of the three above: its controlling terminal
  // and all its standard descriptors. The child then leads a session of its own, whose number
  // (and its process group's) is its pid, with no signal blocked and the usual ones at their
  // defaults.
  const char* terminal = nullptr;
  // The child's environment; null for the program's own.
  char* const* environment = nullptr;
};

// Starts `/bin/sh -c command`, or the interpreter on its own for an empty command. Returns 0 with
// the child's pid, or the services' error number: kFileNotFound when the interpreter's file is
// missing, kOutOfMemory when there is no memory to start it, kIllegalFunctionCall for any other
// failure. `shell` names another interpreter file, for tests of these failures.
int StartShell(std::string_view command, const ChildStdio& stdio, pid_t& pid,
               const char* shell = kShell);

// True once the child has ended (and has been reaped); never blocks.
bool ChildEnded(pid_t pid);

// Waits for the child to end.
void WaitForChild(pid_t pid);

}  // namespace display
