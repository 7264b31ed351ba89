#pragma once

#include <deque>
#include <optional>
#include <string>

#include "cli/options.h"

namespace cli {

// The keys of --keys or --keys-file, none when neither is given. Returns nothing and sets
// `message` when the file cannot be read or the script is bad; the message names the place, with
// the script's text around it and a mark under the offending character.
std::optional<std::deque<std::string>> LoadKeys(const Options& options, std::string& message);

}  // namespace cli
