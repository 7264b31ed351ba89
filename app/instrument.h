#pragma once

namespace app {

// The whole program: the start-up sequence, then the main loop. Ends only through EndProgram.
void RunInstrument();

// Sets the screen area's viewport with its blue border and its logical window.
void SetScreenArea();

}  // namespace app
