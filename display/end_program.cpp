#include "display/display.h"
#include "display/errors.h"
#include "display/frontend.h"
#include "display/services.h"

namespace display {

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
