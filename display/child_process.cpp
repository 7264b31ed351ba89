/*
 * Starts a command through the shell on the caller's descriptors and stores its pid, with which
 * the caller then either polls for the end or blocks until it.
 */
#include "display/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "display/errors.h"

extern char** environ;

namespace display {

int StartShell(std::string_view command, const ChildStdio& stdio, pid_t& pid) {
  // Tested first, since posix_spawn may report a failed exec only as the child's exit status 127.
  if (access(kShell, X_OK) != 0) return errno == ENOMEM ? kOutOfMemory : kFileNotFound;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return kOutOfMemory;
  const int fds[3] = {stdio.input, stdio.output, stdio.error};
  for (int target = 0; target < 3; ++target) {
    // A negative descriptor leaves that stream inherited from this process.
    if (fds[target] >= 0) posix_spawn_file_actions_adddup2(&actions, fds[target], target);
  }
  std::string line(command);
  char shell[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {shell, dash_c, line.data(), nullptr};
  const int result = posix_spawn(&pid, kShell, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result == 0) return 0;
  if (result == ENOENT) return kFileNotFound;
  if (result == ENOMEM || result == EAGAIN) return kOutOfMemory;
  return kIllegalFunctionCall;
}

bool ChildEnded(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  // 0 means still running; an error such as ECHILD counts as ended, so polling stops, while EINTR
  // reads as not ended yet.
  return r == pid || (r < 0 && errno != EINTR);
}

void WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace display
