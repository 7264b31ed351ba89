#pragma once

// The one way a front-end that a user can close or signal ends: the end signals, a closed window
// or a lost terminal become FrontendClosed, raised from the front-end's wait and reported by the
// program's runner as Ending::kClosed, so that the program unwinds, the help program is hung up
// on, the front-end's destructor gives the terminal or the desktop back, and the command line
// exits with the status the end asks for: 128 + the signal's number, as the signal's own default
// action would have given.

#include <csignal>

namespace frontends::end_signals {

// The signals that a user sends to end the program (kill(1), Ctrl+C, Ctrl+\, a terminal that
// closes): caught whatever they were set to before.
inline constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The other signals whose default action ends the process without a core dump being the point,
// and which the program itself never uses: ends as well, caught only where they are at their
// default, so that one a parent ignores, or a tool handles (a profiler's SIGPROF), stays so. The
// real-time signals, SIGRTMIN to SIGRTMAX, are among them. The signals of a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are not: a front-end that must give something
// back first does so in a handler of its own and lets them take their course.
inline constexpr int kUnusedSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The exit status of an end by signal N, and of a lost terminal (as by SIGHUP).
constexpr int StatusOf(int signal) { return 128 + signal; }
inline constexpr int kLostTerminal = StatusOf(SIGHUP);

// Catches the end signals until Release, forgetting any end noted before. The handler only notes
// the first end that comes and, when `wake_fd` is a descriptor, writes a byte to it, so that a
// wait on it ends at once.
void Catch(int wake_fd = -1);

// Puts back what the end signals did before Catch.
void Release();

// Adds every signal that Catch may catch to `set`, for a front-end that holds them off while it
// changes what a handler may find.
void AddTo(sigset_t& set);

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

}  // namespace frontends::end_signals
