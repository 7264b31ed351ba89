#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/input/key_script.h"
#include "frontends/decorator.h"

namespace frontends {

// Types a key script into the front-end that runs, before any key of its own: a demo or a bug
// report replayed. Each key the program asks for comes from the script while it lasts, without
// asking the front-end; then the front-end answers, so that headless ends its session there and
// the window and the terminal hand on their keyboard's keys. Everything else passes on.
//
// A <Foto> of the script is no key: where the program asks for the key after it, the screen as
// it stands then goes to `take_picture`, and the key comes from what follows. That is the screen
// a headless session of the script cut off at the <Foto> ends on.
//
// A script whose keys fail before their end (KeySequence::Fault: a file changed while it runs)
// stops the program at once, as a closed front-end does, with kFaultStatus; fault() tells why.
class ScriptedKeys : public FrontendDecorator {
 public:
  static constexpr int kFaultStatus = 2;  // the status of a bad script

  using TakePicture = std::function<void(const display::Screen&)>;

  ScriptedKeys(display::Frontend& inner, std::unique_ptr<display::KeySequence> keys,
               TakePicture take_picture = {})
      : FrontendDecorator(inner), keys_(std::move(keys)), take_picture_(std::move(take_picture)) {}
  ScriptedKeys(display::Frontend& inner, std::deque<display::KeyStep> keys,
               TakePicture take_picture = {})
      : ScriptedKeys(inner, std::make_unique<display::KeyList>(std::move(keys)),
                     std::move(take_picture)) {}

  std::string ReadKey(const display::Screen& screen) override;
  // The program reads no more: the keys left in the script are dropped, and each <Foto> among
  // them takes this last screen.
  void End(const display::Screen& screen) override;

  // Steps (keys and pictures) still waiting in the script.
  std::size_t keys_left() const { return keys_ ? keys_->Left() : 0; }
  // Why the script's keys ended before their end, if they did.
  const std::optional<display::Failure>& fault() const { return fault_; }

 private:
  // Lets the script go once it has no more steps, keeping its fault.
  void UsedUp();

  std::unique_ptr<display::KeySequence> keys_;  // null once used up, and its source let go
  TakePicture take_picture_;
  std::optional<display::Failure> fault_;
};

}  // namespace frontends
