#pragma once

#include <cstdint>
#include <string>

#include "display/frontend.h"

namespace display {

// No window and no terminal: time comes from a virtual tick clock that advances only when the
// program waits, so a session runs as fast as it can be computed. Nobody is there to press a key:
// the keys come from a script typed into it (ScriptedKeys), and the session ends (SessionEnded)
// when the program waits for a key that the script no longer has.
class HeadlessFrontend : public Frontend {
 public:
  void Present(const Screen&) override {}
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override { return ticks_; }
  void WaitForTick(std::uint64_t tick, const Screen&) override {
    if (tick > ticks_) ticks_ = tick;
  }
  Status RunCommand(std::string_view command, Screen& screen) override;
  void End(const Screen&) override {}

 private:
  std::uint64_t ticks_ = 0;
};

}  // namespace display
