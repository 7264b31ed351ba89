// Placeholder until key scripts are written: every script is refused.
#include "display/key_script.h"

namespace display {

std::optional<std::deque<std::string>> ParseKeyScript(std::string_view, KeyScriptError& error) {
  error = {0, "key scripts are not available yet"};
  return std::nullopt;
}

std::string KeyScriptForm(std::string_view key) { return std::string(key); }

}  // namespace display
