#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/frontend.h"
#include "display/input/key_script.h"

namespace display {

// Types a key script into the front-end that runs, before any key of its own: a demo or a bug
// report replayed. Each key the program asks for comes from the script while it lasts, without
// asking the front-end; then the front-end answers, so that headless ends its session there and
// the window and the terminal hand on their keyboard's keys. Everything else passes on.
class ScriptedKeys : public Frontend {
 public:
  ScriptedKeys(Frontend& inner, std::unique_ptr<KeySequence> keys)
      : inner_(inner), keys_(std::move(keys)) {}
  ScriptedKeys(Frontend& inner, std::deque<std::string> keys)
      : ScriptedKeys(inner, std::make_unique<KeyList>(std::move(keys))) {}

  void Present(const Screen& screen) override { inner_.Present(screen); }
  std::string ReadKey(const Screen& screen) override;
  std::uint64_t Ticks() override { return inner_.Ticks(); }
  void WaitForTick(std::uint64_t tick, const Screen& screen) override {
    inner_.WaitForTick(tick, screen);
  }
  int RunCommand(std::string_view command, Screen& screen) override {
    return inner_.RunCommand(command, screen);
  }
  // The program reads no more: what is left of the script is dropped.
  void End(const Screen& screen) override;

  // Keys still waiting in the script.
  std::size_t keys_left() const { return keys_ ? keys_->Left() : 0; }

 private:
  Frontend& inner_;
  std::unique_ptr<KeySequence> keys_;  // null once used up, and its source let go
};

}  // namespace display
