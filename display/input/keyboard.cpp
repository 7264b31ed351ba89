/*
 * Reads a key by handing the shared services' screen to their front-end.
 */
#include "display/display.h"
#include "display/frontend.h"
#include "display/services.h"

namespace display {

std::string ReadKey() {
  Services& s = services();
  return s.frontend->ReadKey(s.screen);
}

}  // namespace display
