#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "display/result.h"

namespace display {

// Where and why a key script was refused.
struct KeyScriptError {
  std::size_t offset = 0;  // byte offset into the script
  std::string message;
};

// Turns a key script (UTF-8 characters typed as themselves, named keys in angle brackets such as
// <Enter> or <F1>, <lt> for '<') into key strings. Line ends type nothing, so that a script can
// be laid out over several lines. The names are those of kNamedKeys (display/input/keys.h).
Result<std::deque<std::string>, KeyScriptError> ParseKeyScript(std::string_view script);

// The script form of one key string, so that typed keys can be recorded and replayed: parsing it
// gives the key string back. Empty for a key string the script cannot write (an extended key
// without a name).
std::string KeyScriptForm(std::string_view key);

}  // namespace display
