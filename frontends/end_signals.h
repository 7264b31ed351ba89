#pragma once

// The one way a front-end that a user can close or signal ends: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT, a closed window or a lost terminal become FrontendClosed, raised from the front-end's
// wait and reported by the program's runner as Ending::kClosed, so that the program unwinds, the
// front-end's destructor gives the terminal or the desktop back, and the command line exits with
// the status the end asks for.

#include <csignal>

namespace display::end_signals {

inline constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The exit status of an end by signal N, and of a lost terminal (as by SIGHUP).
constexpr int StatusOf(int signal) { return 128 + signal; }
inline constexpr int kLostTerminal = StatusOf(SIGHUP);

// Catches the end signals until Release, forgetting any end noted before. The handler only notes
// the first end that comes and, when `wake_fd` is a descriptor, writes a byte to it, so that a
// wait on it ends at once.
void Catch(int wake_fd = -1);

// Puts back what the end signals did before Catch.
void Release();

// Notes an end that comes another way than a caught signal, such as a lost terminal. The first
// end noted is the one that counts. Async-signal-safe.
void Note(int exit_status);

// Whether an end has come since Catch. Async-signal-safe.
bool Ended();

// Throws FrontendClosed with the status of the end noted, if one has come.
void RaiseIfEnded();

// While a command runs on the program's own terminal, Ctrl+C and Ctrl+\ are its own, as
// system(3) has it: SIGINT and SIGQUIT are then left to it and end nothing here.
void LeaveInterruptsToCommand(bool leave);

}  // namespace display::end_signals
