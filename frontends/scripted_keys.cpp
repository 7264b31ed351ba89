#include "frontends/scripted_keys.h"

namespace display {

std::string ScriptedKeys::ReadKey(const Screen& screen) {
  if (keys_.empty()) return inner_.ReadKey(screen);
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedKeys::End(const Screen& screen) {
  keys_.clear();
  inner_.End(screen);
}

}  // namespace display
