#include "system/child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>  // environ: the C++ compilers define _GNU_SOURCE, under which glibc declares it

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "display/errors.h"
#include "system/files.h"

namespace sys {

using display::Done;
using display::Failure;
using display::kFileNotFound;
using display::kIllegalFunctionCall;
using display::kOutOfMemory;
using display::Result;
using display::Status;

namespace {

// A failure to start the interpreter, with its error number.
Failure StartFailure(const char* shell, int error) {
  int code = kIllegalFunctionCall;
  if (error == ENOENT || error == ENOTDIR) code = kFileNotFound;
  if (error == ENOMEM || error == EAGAIN) code = kOutOfMemory;
  return {std::string("no se puede ejecutar ") + shell + ": " + SystemReason(error), code};
}

// The words the interpreter takes as its own (its built-in commands and reserved words) rather
// than as the name of a program to look for.
constexpr std::string_view kShellWords[] = {
    ".",    ":",       "!",        "{",        "}",      "alias",   "bg",    "break", "case",
    "cd",   "chdir",   "command",  "continue", "do",     "done",    "echo",  "elif",  "else",
    "esac", "eval",    "exec",     "exit",     "export", "false",   "fc",    "fg",    "fi",
    "for",  "getopts", "hash",     "if",       "in",     "jobs",    "kill",  "local", "printf",
    "pwd",  "read",    "readonly", "return",   "set",    "shift",   "test",  "then",  "times",
    "trap", "true",    "type",     "ulimit",   "umask",  "unalias", "unset",
};

// A command line that is one word naming a program: no blank, no quote, no character the
// interpreter gives a meaning, and no '/', which would name a file rather than a program to look
// for in the search path.
bool IsProgramName(std::string_view command) {
  if (command.empty()) return false;
  return std::all_of(command.begin(), command.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || c == '_' || c == '.' || c == '-' || c == '+' ||
           c == ',' || c == '@' || c == ':' || byte >= 0x80;
  });
}

// The system's default search path, which the interpreter uses when PATH is not set.
std::string DefaultSearchPath() {
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

// Whether a folder of the search path holds an executable file of this name. An empty folder
// name is the current folder, as the interpreter takes it.
bool ExecutableIn(std::string_view folder, std::string_view name) {
  std::string file(folder.empty() ? "." : folder);
  file.append("/").append(name);
  struct stat info {};
  return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The environment a child gets: `environment` with PATH as ChildSearchPath makes it.
std::vector<std::string> WithSearchPath(char* const* environment) {
  std::vector<std::string> variables;
  const char* path = nullptr;
  for (char* const* v = environment; *v != nullptr; ++v) {
    const std::string_view variable = *v;
    if (variable.starts_with("PATH=")) {
      path = *v + 5;
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.push_back("PATH=" + ChildSearchPath(path));
  return variables;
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

// Appends a number's decimal digits to `out`; async-signal-safe.
char* AppendNumber(char* out, long number) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* AppendText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// Puts the pids of a process's children, as the system lists those of its main thread, into
// `out`, at most `room` of them; their number. Async-signal-safe.
std::size_t ChildrenNow(pid_t pid, pid_t* out, std::size_t room) {
  char name[80];
  char* end = AppendText(name, "/proc/");
  end = AppendNumber(end, pid);
  end = AppendText(end, "/task/");
  end = AppendNumber(end, pid);
  end = AppendText(end, "/children");
  *end = '\0';
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t count = 0;
  long number = -1;
  char bytes[512];
  for (ssize_t n; count < room && (n = read(fd, bytes, sizeof bytes)) > 0;) {
    for (ssize_t i = 0; i < n && count < room; ++i) {
      if (bytes[i] >= '0' && bytes[i] <= '9') {
        number = (number < 0 ? 0 : number * 10) + (bytes[i] - '0');
      } else if (number >= 0) {
        out[count++] = static_cast<pid_t>(number);
        number = -1;
      }
    }
  }
  if (number >= 0 && count < room) out[count++] = static_cast<pid_t>(number);
  close(fd);
  return count;
}

}  // namespace

bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The state follows the command's name, which is in parentheses and may hold any character.
  const std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() &&
         (text[paren + 2] == 'Z' || text[paren + 2] == 'X');
}

std::string ProgramFolder() {
  char name[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", name, sizeof name);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof name) return {};
  std::string_view file(name, static_cast<std::size_t>(length));
  // A program file replaced while it runs (by an upgrade) is named with this mark after it.
  if (file.ends_with(" (deleted)")) file.remove_suffix(10);
  const std::size_t slash = file.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(file.substr(0, slash == 0 ? 1 : slash));
}

std::string ChildSearchPath(const char* path) {
  std::string search = path != nullptr ? std::string(path) : DefaultSearchPath();
  const std::string folder = ProgramFolder();
  if (folder.empty() || folder.find(':') != std::string::npos) return search;
  return folder + ":" + search;
}

Status FindCommand(std::string_view command) {
  if (!IsProgramName(command) ||
      std::find(std::begin(kShellWords), std::end(kShellWords), command) != std::end(kShellWords)) {
    return Done{};
  }
  const char* path = std::getenv("PATH");
  const std::string search = ChildSearchPath(path);
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(search.find(':', start), search.size());
    if (ExecutableIn(std::string_view(search).substr(start, end - start), command)) return Done{};
    if (end == search.size()) break;
    start = end + 1;
  }
  const std::string folder = ProgramFolder();
  const std::string where =
      path != nullptr ? "PATH" : "la ruta del sistema (" + DefaultSearchPath() + ")";
  std::string message = "no se encuentra el programa " + std::string(command);
  message += folder.empty() ? " en " + where
                            : " ni en la carpeta del simulador (" + folder + ") ni en " + where;
  return Failure{message};
}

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
  std::vector<std::string> environment =
      WithSearchPath(stdio.environment != nullptr ? stdio.environment : environ);
  std::vector<char*> variables;
  variables.reserve(environment.size() + 1);
  for (std::string& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  std::string line(command);
  char name[] = "sh";
  char dash_c[] = "-c";
  char* with_command[] = {name, dash_c, line.data(), nullptr};
  // An empty command line starts the interpreter on its own, for interactive use; it reads its
  // commands from its standard input and ends at the end of it.
  char* interactive[] = {name, nullptr};
  pid_t pid = 0;
  const int result = posix_spawn(&pid, shell, &setup.actions, &setup.attributes,
                                 command.empty() ? interactive : with_command, variables.data());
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
  const Descriptor child(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  pollfd fds[2] = {{wake_fd, POLLIN, 0}, {child.get(), POLLIN, 0}};
  poll(fds, 2, child ? -1 : 100);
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
    return reaped && std::all_of(tree.begin() + 1, tree.end(), ProcessGone);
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
    if (p != pid && !ProcessGone(p)) kill(p, SIGKILL);
  }
  if (!reaped) {
    kill(pid, SIGKILL);
    WaitForChild(pid);
  }
}

void KillNow(pid_t pid) {
  constexpr std::size_t kMost = 256;
  pid_t tree[kMost];
  std::size_t count = 1;
  tree[0] = pid;
  for (std::size_t i = 0; i < count; ++i)
    count += ChildrenNow(tree[i], tree + count, kMost - count);
  for (std::size_t i = 0; i < count; ++i) kill(tree[i], SIGKILL);
}

}  // namespace sys
