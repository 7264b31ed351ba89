#include "system/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "display/errors.h"

extern char** environ;

namespace display {

namespace {

// The error number for a failure to start the interpreter.
int StartFailure(int error) {
  if (error == ENOENT || error == ENOTDIR) return kFileNotFound;
  if (error == ENOMEM || error == EAGAIN) return kOutOfMemory;
  return kIllegalFunctionCall;
}

}  // namespace

int StartShell(std::string_view command, const ChildStdio& stdio, pid_t& pid, const char* shell) {
  // Checked first because some C libraries report a program that cannot be run only through the
  // child's exit status, which the interpreter's own 127 for an unknown command would hide.
  if (access(shell, X_OK) != 0) return StartFailure(errno);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return kOutOfMemory;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return kOutOfMemory;
  }
  if (stdio.terminal != nullptr) {
    // The new session is made before the terminal is opened, which makes it the session's
    // controlling terminal.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) {
      sigaddset(&defaults, s);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdio.terminal, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  } else {
    const int fds[3] = {stdio.input, stdio.output, stdio.error};
    for (int target = 0; target < 3; ++target) {
      if (fds[target] >= 0) posix_spawn_file_actions_adddup2(&actions, fds[target], target);
    }
  }
  std::string line(command);
  char name[] = "sh";
  char dash_c[] = "-c";
  char* with_command[] = {name, dash_c, line.data(), nullptr};
  // An empty command line starts the interpreter on its own, for interactive use; it reads its
  // commands from its standard input and ends at the end of it.
  char* interactive[] = {name, nullptr};
  const int result =
      posix_spawn(&pid, shell, &actions, &attributes, command.empty() ? interactive : with_command,
                  stdio.environment != nullptr ? stdio.environment : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? 0 : StartFailure(result);
}

bool ChildEnded(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno != EINTR);
}

void WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace display
