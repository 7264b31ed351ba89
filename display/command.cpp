#include "display/display.h"
#include "display/errors.h"
#include "display/frontend.h"
#include "display/services.h"

namespace display {

namespace {

// The longest command line the interpreter is handed; the rest is cut off.
constexpr std::size_t kCommandLimit = 124;

}  // namespace

void RunCommand(std::string_view command) {
  Services& s = services();
  // Only a failure to start the interpreter stops the program. The command's own success is not
  // examined: a command that cannot be found is reported by the interpreter, and the program goes
  // on.
  const Status ran = s.frontend->RunCommand(command.substr(0, kCommandLimit), s.screen);
  if (!ran) Fail(ran.failure().error);
}

}  // namespace display
