#pragma once

// What a front-end that shows the text screen shows in place of F1's program when that program
// is not found, so that the user reads why no help came, in Spanish, before the instrument is
// drawn again.

#include <chrono>

#include "display/result.h"
#include "display/screen.h"

namespace frontends {

// How long the message stays at most; any key goes on sooner.
inline constexpr auto kMissingProgramTime = std::chrono::seconds(10);

// The text screen cleared, the failure's message from the top (word-wrapped to the screen's
// width) and under it how to go on; the cursor hidden.
void PutMissingProgram(const display::Failure& failure, display::Screen& screen);

}  // namespace frontends
