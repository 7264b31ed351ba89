// What the native tests' helpers take from the system and a test run under node does not have:
// no command interpreter to start (the headless front-end's commands cannot be found, as in the
// browser) and no PNG library (a failed comparison says so instead of writing its pictures).
#include "display/errors.h"
#include "system/child_process.h"
#include "system/png_file.h"

namespace sys {

using display::Done;
using display::Failure;
using display::IndexedImage;
using display::kFileNotFound;
using display::Result;
using display::Status;

Result<pid_t> StartShell(std::string_view, const ChildStdio&, const char* shell) {
  return Failure{std::string(shell) + ": no hay int\u00e9rprete de \u00f3rdenes bajo node",
                 kFileNotFound};
}

void WaitForChild(pid_t) {}

// Every command is left to the interpreter, which is not there.
Status FindCommand(std::string_view) { return Done{}; }

Status WritePng(const std::string& path, const IndexedImage&, int) {
  return Failure{path + ": no hay biblioteca PNG bajo node"};
}

}  // namespace sys
