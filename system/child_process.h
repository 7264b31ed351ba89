#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "display/result.h"

namespace sys {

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

// The folder of the running program's executable, as the system names it (/proc/self/exe);
// empty where the system does not tell.
std::string ProgramFolder();

// The search path a child gets for PATH, from the one it would have (`path`, null when PATH is not
// set): the program's own folder first, so that the programs installed beside it (the help
// program) come before any other of the same name, then `path`, or the system's default path when
// PATH is not set. A folder whose name holds a ':' cannot be in a search path and is left out.
std::string ChildSearchPath(const char* path);

// Whether the interpreter would find the program a command line names, before it is run: a
// Failure, with a Spanish message naming the program and where it was looked for, when the line
// is a single word that is neither one of the interpreter's own commands nor an executable file
// in ChildSearchPath of the program's PATH. Any other command line is left to the interpreter.
display::Status FindCommand(std::string_view command);

// Starts `/bin/sh -c command`, or the interpreter on its own for an empty command, and gives the
// child's pid. The child's PATH is ChildSearchPath of the one in its environment. A failure carries
// the services' error number: kFileNotFound when the interpreter's file is missing, kOutOfMemory
// when there is no memory to start it, kIllegalFunctionCall for any other. `shell` names another
// interpreter file, for tests of these failures.
display::Result<pid_t> StartShell(std::string_view command, const ChildStdio& stdio,
                                  const char* shell = kShell);

// True once the child has ended (and has been reaped); never blocks.
bool ChildEnded(pid_t pid);

// True once a process (not only a child) is gone or no more than a corpse waiting for its parent.
bool ProcessGone(pid_t pid);

// Waits for the child to end, and reaps it.
void WaitForChild(pid_t pid);

// Waits for the child to end, or for something to read on `wake_fd`, whichever comes first; the
// wait sleeps in the kernel. True when the child has ended (it is reaped then); the bytes on
// `wake_fd` are left for the caller.
bool WaitForChildOrWake(pid_t pid, int wake_fd);

// How long a child that was hung up on has to end before it is killed.
inline constexpr auto kHangUpGrace = std::chrono::milliseconds(200);

// Hangs up on a child that runs on the program's own terminal and on whatever it started, as a
// terminal closing would: SIGHUP and SIGCONT to each, then, after kHangUpGrace to put their
// terminal back, SIGKILL to those still there. The child is reaped.
void HangUp(pid_t pid);

// Kills a child and what it started that still runs (SIGKILL), at once and from a signal handler:
// only async-signal-safe calls, for a program that must end now (a crash) and should leave
// nothing of its own behind. The child is left to be reaped.
void KillNow(pid_t pid);

}  // namespace sys
