/*
 * Draws keys from a script until it runs out, then from the wrapped front-end; a null keys_ marks
 * the switch, which UsedUp makes for both ReadKey and End.
 */
#include "frontends/scripted_keys.h"

#include <optional>
#include <utility>
#include <variant>

#include "display/errors.h"

namespace frontends {

using display::IsPicture;
using display::KeyStep;
using display::Screen;

std::string ScriptedKeys::ReadKey(const Screen& screen) {
  while (keys_) {
    std::optional<KeyStep> step = keys_->Next();
    if (!step) {
      UsedUp();
      if (fault_) throw display::FrontendClosed{kFaultStatus};
    } else if (std::string* key = std::get_if<std::string>(&*step)) {
      return std::move(*key);
    } else if (take_picture_) {
      take_picture_(screen);
    }
  }
  return inner().ReadKey(screen);
}

void ScriptedKeys::End(const Screen& screen) {
  // Without a picture taker the remaining steps are dropped unread.
  while (keys_ && take_picture_) {
    const std::optional<KeyStep> step = keys_->Next();
    if (!step) break;
    if (IsPicture(*step)) take_picture_(screen);
  }
  if (keys_) UsedUp();
  inner().End(screen);
}

void ScriptedKeys::UsedUp() {
  // Read before the reset, which destroys the sequence that reports it.
  fault_ = keys_->Fault();
  keys_.reset();
}

}  // namespace frontends
