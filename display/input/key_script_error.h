#pragma once

#include <string>
#include <string_view>

#include "display/input/key_script.h"

namespace display {

// The message for a refused key script: "where, byte N: reason" ("where, línea L, columna C
// (byte N): reason" for a script of several lines), then the script's line around the place and a
// mark under the offending character. `where` names the script: an option, a file, a link.
std::string KeyScriptErrorText(std::string_view where, std::string_view script,
                               const KeyScriptError& error);

}  // namespace display
