#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/result.h"
#include "display/screen.h"

namespace display {

// Where the pixels go and where keys and time come from: a window, a terminal or nothing at all.
// The services call it; neither they nor the instrument know which one runs.
class Frontend {
 public:
  virtual ~Frontend() = default;

  // Shows the screen as it stands. Called whenever the program waits; a front-end shows a frame
  // only when something changed.
  virtual void Present(const Screen& screen) = 0;

  // The next key string if one is waiting. When none is, the front-end shows the screen and may
  // sleep until a key comes, since nothing else changes what the program does next, or return the
  // empty string sooner; a program waiting for a key asks again. Headless ends the session here
  // when its script is used up.
  virtual std::string ReadKey(const Screen& screen) = 0;

  // The tick counter: 18.20648193359375 ticks a second.
  virtual std::uint64_t Ticks() = 0;

  // Waits until Ticks() has reached tick, keeping the screen shown.
  virtual void WaitForTick(std::uint64_t tick, const Screen& screen) = 0;

  // Runs `/bin/sh -c command` (an empty command starts the interpreter alone) and waits for it
  // to end; the screen is the text screen the command runs on. A failure to start it carries the
  // services' error number in Failure::error: kFileNotFound, kOutOfMemory, or kIllegalFunctionCall
  // for any other.
  virtual Status RunCommand(std::string_view command, Screen& screen) = 0;

  // The program has ended (EndProgram) with this screen on show.
  virtual void End(const Screen& screen) = 0;

  // What failed that the session went on after, for its exit status once it is over (headless: a
  // command, the help, that ended in failure); none when nothing did.
  virtual std::optional<Failure> Fault() const { return std::nullopt; }
};

// Makes the services use this front-end from now on.
void UseFrontend(Frontend* frontend);

}  // namespace display
