#include "frontends/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "display/errors.h"

namespace display::end_signals {
namespace {

volatile std::sig_atomic_t g_exit_status = 0;  // 0 while no end has come
volatile std::sig_atomic_t g_command_runs = 0;
volatile std::sig_atomic_t g_wake_fd = -1;
struct sigaction g_before[std::size(kSignals)];
bool g_caught = false;

extern "C" void OnEndSignal(int signal) {
  if (g_command_runs && (signal == SIGINT || signal == SIGQUIT)) return;
  const int saved_errno = errno;
  Note(StatusOf(signal));
  errno = saved_errno;
}

}  // namespace

void Catch(int wake_fd) {
  g_exit_status = 0;
  g_command_runs = 0;
  g_wake_fd = wake_fd;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  // One end at a time: the first noted is the one that counts.
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) sigaddset(&action.sa_mask, s);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, g_caught ? nullptr : &g_before[i]);
  }
  g_caught = true;
}

void Release() {
  if (!g_caught) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &g_before[i], nullptr);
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

}  // namespace display::end_signals
