#include "frontends/scripted_keys.h"

namespace display {

std::string ScriptedKeys::ReadKey(const Screen& screen) {
  if (keys_) {
    std::string key = keys_->Next();
    if (!key.empty()) return key;
    keys_.reset();
  }
  return inner().ReadKey(screen);
}

void ScriptedKeys::End(const Screen& screen) {
  keys_.reset();
  inner().End(screen);
}

}  // namespace display
