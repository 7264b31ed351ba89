#include "frontends/scripted_keys.h"

#include <optional>
#include <utility>
#include <variant>

namespace frontends {

using display::IsPicture;
using display::KeyStep;
using display::Screen;

std::string ScriptedKeys::ReadKey(const Screen& screen) {
  while (keys_) {
    std::optional<KeyStep> step = keys_->Next();
    if (!step) {
      keys_.reset();
    } else if (std::string* key = std::get_if<std::string>(&*step)) {
      return std::move(*key);
    } else if (take_picture_) {
      take_picture_(screen);
    }
  }
  return inner().ReadKey(screen);
}

void ScriptedKeys::End(const Screen& screen) {
  while (keys_ && take_picture_) {
    const std::optional<KeyStep> step = keys_->Next();
    if (!step) break;
    if (IsPicture(*step)) take_picture_(screen);
  }
  keys_.reset();
  inner().End(screen);
}

}  // namespace frontends
