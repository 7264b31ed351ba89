#include "system/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "display/errors.h"
#include "system/files.h"

extern char** environ;

namespace display {

namespace {

// A failure to start the interpreter, with its error number.
Failure StartFailure(const char* shell, int error) {
  int code = kIllegalFunctionCall;
  if (error == ENOENT || error == ENOTDIR) code = kFileNotFound;
  if (error == ENOMEM || error == EAGAIN) code = kOutOfMemory;
  return {std::string("no se puede ejecutar ") + shell + ": " + SystemReason(error), code};
}

// The descriptor actions and attributes of a spawn, given back however it goes.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool made = false;

  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    made = true;
  }
  ~SpawnSetup() {
    if (!made) return;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The child on a terminal of its own: a new session, made before the terminal is opened, which
// makes it the session's controlling terminal; no signal blocked and the usual ones at their
// defaults.
void OnTerminal(const char* terminal, SpawnSetup& setup) {
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&defaults, s);
  }
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, terminal, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDERR_FILENO);
}

// The pids of the child and of what it started that still runs, parents before their children,
// as the system lists each task's children. Where it lists none, the child alone.
std::vector<pid_t> ProcessTree(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(tree[i]) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream children(task.path() / "children");
      for (pid_t child = 0; children >> child;) tree.push_back(child);
    }
  }
  return tree;
}

// True once a process is gone or no more than a corpse waiting for its parent.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The state follows the command's name, which is in parentheses and may hold any character.
  const std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() &&
         (text[paren + 2] == 'Z' || text[paren + 2] == 'X');
}

}  // namespace

Result<pid_t> StartShell(std::string_view command, const ChildStdio& stdio, const char* shell) {
  // Checked first because some C libraries report a program that cannot be run only through the
  // child's exit status, which the interpreter's own 127 for an unknown command would hide.
  if (access(shell, X_OK) != 0) return StartFailure(shell, errno);
  SpawnSetup setup;
  if (!setup.made) return StartFailure(shell, ENOMEM);
  if (stdio.terminal != nullptr) {
    OnTerminal(stdio.terminal, setup);
  } else {
    const int fds[3] = {stdio.input, stdio.output, stdio.error};
    for (int target = 0; target < 3; ++target) {
      if (fds[target] >= 0) posix_spawn_file_actions_adddup2(&setup.actions, fds[target], target);
    }
  }
  std::string line(command);
  char name[] = "sh";
  char dash_c[] = "-c";
  char* with_command[] = {name, dash_c, line.data(), nullptr};
  // An empty command line starts the interpreter on its own, for interactive use; it reads its
  // commands from its standard input and ends at the end of it.
  char* interactive[] = {name, nullptr};
  pid_t pid = 0;
  const int result = posix_spawn(&pid, shell, &setup.actions, &setup.attributes,
                                 command.empty() ? interactive : with_command,
                                 stdio.environment != nullptr ? stdio.environment : environ);
  if (result != 0) return StartFailure(shell, result);
  return pid;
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

bool WaitForChildOrWake(pid_t pid, int wake_fd) {
  if (ChildEnded(pid)) return true;
  // The child's end is something to read on its pidfd (called through syscall(2): the C library's
  // header for it lacks C linkage). A system without pidfds is asked again every so often.
  const int child = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd fds[2] = {{wake_fd, POLLIN, 0}, {child, POLLIN, 0}};
  poll(fds, 2, child >= 0 ? -1 : 100);
  if (child >= 0) close(child);
  return ChildEnded(pid);
}

void HangUp(pid_t pid) {
  const std::vector<pid_t> tree = ProcessTree(pid);
  for (const pid_t p : tree) {
    kill(p, SIGHUP);
    kill(p, SIGCONT);  // a stopped process takes its SIGHUP only once it goes on
  }
  bool reaped = false;
  const auto all_gone = [&] {
    reaped = reaped || ChildEnded(pid);
    return reaped && std::all_of(tree.begin() + 1, tree.end(), Gone);
  };
  const auto deadline = std::chrono::steady_clock::now() + kHangUpGrace;
  while (!all_gone() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // What would not go: the processes hung up on, and what a child still there has started since.
  std::vector<pid_t> left = tree;
  if (!reaped) {
    const std::vector<pid_t> now = ProcessTree(pid);
    left.insert(left.end(), now.begin(), now.end());
  }
  for (const pid_t p : left) {
    if (p != pid && !Gone(p)) kill(p, SIGKILL);
  }
  if (!reaped) {
    kill(pid, SIGKILL);
    WaitForChild(pid);
  }
}

}  // namespace display
