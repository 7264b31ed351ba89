#include "frontends/headless/headless.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "display/errors.h"
#include "system/child_process.h"
#include "system/files.h"

namespace frontends {

using display::Done;
using display::Failure;
using display::kIllegalFunctionCall;
using display::Result;
using display::Screen;
using display::SessionEnded;
using display::Status;
using sys::Descriptor;
using sys::FindCommand;
using sys::StartShell;
using sys::SystemReason;

namespace {

// Starts the command with an empty input: nobody is there to type to it, so an interactive
// program ends at once. What it writes goes to the standard error, keeping the standard output
// for the final text screen.
Result<pid_t> StartWithoutInput(std::string_view command) {
  const Descriptor empty_input(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!empty_input) {
    return Failure{"no se puede abrir /dev/null: " + SystemReason(errno), kIllegalFunctionCall};
  }
  return StartShell(command, {.input = empty_input.get(), .output = STDERR_FILENO, .error = -1});
}

}  // namespace

std::string HeadlessFrontend::ReadKey(const Screen&) {
  // The program is waiting for a key and nobody is there to press one: the session is over.
  throw SessionEnded{};
}

Status HeadlessFrontend::RunCommand(std::string_view command, Screen&) {
  // A program that is not there is told of on the standard error, where the help would have
  // written, and the session goes on.
  if (const Status found = FindCommand(command); !found) {
    std::fprintf(stderr, "osciloscopio: %s\n", found.failure().message.c_str());
    return Done{};
  }
  OSC_ASSIGN_OR_RETURN(const pid_t child, StartWithoutInput(command));
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (fault_) return Done{};
  const std::string name(command);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    fault_ = Failure{name + " ha acabado con el estado " + std::to_string(WEXITSTATUS(status))};
  } else if (WIFSIGNALED(status)) {
    fault_ = Failure{name + " ha acabado por la se\u00f1al " + std::to_string(WTERMSIG(status))};
  }
  return Done{};
}

}  // namespace frontends
