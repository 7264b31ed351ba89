#include "frontends/headless/headless.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "display/errors.h"
#include "system/child_process.h"

namespace display {

std::string HeadlessFrontend::ReadKey(const Screen&) {
  // The program is waiting for a key and nobody is there to press one: the session is over.
  throw SessionEnded{};
}

int HeadlessFrontend::RunCommand(std::string_view command, Screen&) {
  // A program that is not there is told of on the standard error, where the help would have
  // written, and the session goes on.
  if (const Status found = FindCommand(command); !found) {
    std::fprintf(stderr, "osciloscopio: %s\n", found.failure().message.c_str());
    return 0;
  }
  // Nobody is there to type to the command, so its input is empty and an interactive program
  // ends at once; what it writes goes to the standard error, keeping the standard output for the
  // final text screen.
  const int empty_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (empty_input < 0) return kIllegalFunctionCall;
  const Result<pid_t> child =
      StartShell(command, {.input = empty_input, .output = STDERR_FILENO, .error = -1});
  close(empty_input);
  if (!child) return child.failure().error;
  WaitForChild(*child);
  return 0;
}

}  // namespace display
