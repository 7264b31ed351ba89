#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/input/key_script.h"
#include "frontends/decorator.h"

namespace display {

// Types a key script into the front-end that runs, before any key of its own: a demo or a bug
// report replayed. Each key the program asks for comes from the script while it lasts, without
// asking the front-end; then the front-end answers, so that headless ends its session there and
// the window and the terminal hand on their keyboard's keys. Everything else passes on.
class ScriptedKeys : public FrontendDecorator {
 public:
  ScriptedKeys(Frontend& inner, std::unique_ptr<KeySequence> keys)
      : FrontendDecorator(inner), keys_(std::move(keys)) {}
  ScriptedKeys(Frontend& inner, std::deque<std::string> keys)
      : ScriptedKeys(inner, std::make_unique<KeyList>(std::move(keys))) {}

  std::string ReadKey(const Screen& screen) override;
  // The program reads no more: what is left of the script is dropped.
  void End(const Screen& screen) override;

  // Keys still waiting in the script.
  std::size_t keys_left() const { return keys_ ? keys_->Left() : 0; }

 private:
  std::unique_ptr<KeySequence> keys_;  // null once used up, and its source let go
};

}  // namespace display
