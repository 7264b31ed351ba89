#include "frontends/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "display/errors.h"

namespace frontends::end_signals {

using display::FrontendClosed;

namespace {

volatile std::sig_atomic_t g_exit_status = 0;  // 0 while no end has come
volatile std::sig_atomic_t g_command_runs = 0;
volatile std::sig_atomic_t g_wake_fd = -1;
// What each signal did before Catch, for those it caught, by the signal's number.
struct sigaction g_before[NSIG];
bool g_taken[NSIG] = {};
bool g_caught = false;

extern "C" void OnEndSignal(int signal) {
  if (g_command_runs && (signal == SIGINT || signal == SIGQUIT)) return;
  const int saved_errno = errno;
  Note(StatusOf(signal));
  errno = saved_errno;
}

// Calls `each` with every signal that may end the program, and whether it is one of kSignals.
template <typename Each>
void ForEachSignal(Each each) {
  for (const int s : kSignals) each(s, true);
  for (const int s : kUnusedSignals) each(s, false);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s, false);
}

}  // namespace

void AddTo(sigset_t& set) {
  ForEachSignal([&](int s, bool) { sigaddset(&set, s); });
}

void Catch(int wake_fd) {
  g_exit_status = 0;
  g_command_runs = 0;
  g_wake_fd = wake_fd;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  // One end at a time: the first noted is the one that counts.
  sigemptyset(&action.sa_mask);
  AddTo(action.sa_mask);
  ForEachSignal([&](int s, bool always) {
    if (g_caught) {
      if (g_taken[s]) sigaction(s, &action, nullptr);
      return;
    }
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0) return;
    if (!always && before.sa_handler != SIG_DFL) return;
    g_taken[s] = sigaction(s, &action, &g_before[s]) == 0;
  });
  g_caught = true;
}

void Release() {
  if (!g_caught) return;
  ForEachSignal([](int s, bool) {
    if (g_taken[s]) sigaction(s, &g_before[s], nullptr);
    g_taken[s] = false;
  });
  g_caught = false;
  g_wake_fd = -1;
}

void Note(int exit_status) {
  if (g_exit_status == 0) g_exit_status = exit_status;
  if (g_wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(g_wake_fd, &byte, 1);
  }
}

bool Ended() { return g_exit_status != 0; }

void RaiseIfEnded() {
  if (g_exit_status != 0) throw FrontendClosed{g_exit_status};
}

void LeaveInterruptsToCommand(bool leave) { g_command_runs = leave ? 1 : 0; }

}  // namespace frontends::end_signals
