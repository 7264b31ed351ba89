#include "app/main_loop.h"

#include "app/state.h"
#include "display/display.h"

namespace app {

void WaitKey() {
  do {
    KeyCode = display::ReadKey();
  } while (KeyCode.empty());
}

void MainLoop() {
  for (;;) {
    WaitKey();
  }
}

}  // namespace app
