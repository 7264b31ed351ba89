#pragma once

#include <deque>
#include <string>

#include "cli/options.h"
#include "display/result.h"

namespace cli {

// The keys of --keys or --keys-file, none when neither is given. Fails when the file cannot be
// read or the script is bad; the message names the place, with the script's text around it and a
// mark under the offending character.
display::Result<std::deque<std::string>> LoadKeys(const Options& options);

}  // namespace cli
