#include "display/program.h"

#include "display/display.h"
#include "display/errors.h"
#include "display/frontend.h"
#include "display/services.h"

namespace display {

Outcome RunProgram(Frontend& frontend, void (*program)()) {
  ResetDisplay(Mode::kText);
  UseFrontend(&frontend);
  try {
    program();
  } catch (const ProgramEnded&) {
    return {Ending::kEndProgram};
  } catch (const SessionEnded&) {
    return {Ending::kSessionEnded};
  } catch (const FatalError& e) {
    return {Ending::kFatalError, e.code};
  } catch (const FrontendClosed& closed) {
    return {.ending = Ending::kClosed, .exit_status = closed.exit_status};
  }
  // The program has no other way out; returning is treated as its end.
  return {Ending::kEndProgram};
}

void EndProgram() {
  Services& s = services();
  // The screen stays as it is; the cursor, hidden while the program ran, shows again where the
  // text cursor stands.
  s.screen.cursor_visible = true;
  s.screen.cursor_row = s.text.row;
  s.screen.cursor_column = s.text.column;
  s.frontend->End(s.screen);
  throw ProgramEnded{};
}

}  // namespace display
