#pragma once

namespace app {

// Polls the keyboard until a key string arrives, leaving it in KeyCode.
void WaitKey();

// Waits for a key, runs its command, repeats. Never returns; Esc ends the program.
[[noreturn]] void MainLoop();

}  // namespace app
