#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/frontend.h"

namespace frontends {

// No window and no terminal: time comes from a virtual tick clock that advances only when the
// program waits, so a session runs as fast as it can be computed. Nobody is there to press a key:
// the keys come from a script typed into it (ScriptedKeys), and the session ends (SessionEnded)
// when the program waits for a key that the script no longer has.
//
// A command (the help) runs with an empty input and writes to the standard error; one that ends
// in failure, such as a help that cannot write its text there, is the session's Fault, and the
// session goes on.
class HeadlessFrontend : public display::Frontend {
 public:
  void Present(const display::Screen&) override {}
  std::string ReadKey(const display::Screen& screen) override;
  std::uint64_t Ticks() override { return ticks_; }
  void WaitForTick(std::uint64_t tick, const display::Screen&) override {
    if (tick > ticks_) ticks_ = tick;
  }
  display::Status RunCommand(std::string_view command, display::Screen& screen) override;
  void End(const display::Screen&) override {}
  std::optional<display::Failure> Fault() const override { return fault_; }

 private:
  std::uint64_t ticks_ = 0;
  std::optional<display::Failure> fault_;  // the first command that failed
};

}  // namespace frontends
